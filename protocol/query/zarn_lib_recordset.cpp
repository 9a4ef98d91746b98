/*
 * Runs a query on first need and reads its result through a cursor. The methods that need the
 * answer call EnsureFetched first, so settings that shape the request must be set before any of
 * them. With column blocks the cursor is row_, which runs up to row_count_; with local steps it is
 * the position of the steps themselves. GetValue tries the listed values if the settings ask for
 * them, then the block, then GetValueWithoutBlock.
 */
#include "protocol/query/zarn_lib_recordset.h"

#include <utility>

#include "foundation/text/ascii.h"
#include "protocol/query/extension_columns.h"
#include "protocol/query/query_step_exe.h"

namespace quorvanta {

ZarnLibRecordset::ZarnLibRecordset(RecordsetMode mode, std::string_view query,
                                   std::string_view client_name, const ZarnLibProxy* proxy)
    : mode_(mode), query_(query) {
  constexpr size_t kLongestClientName = 131;
  client_.Route().application_name = client_name.substr(0, kLongestClientName);
  client_.Route().proxy = proxy;
}

// Defined here because the header only declares two of the types that the members own, and
// deleting them needs the full types.
ZarnLibRecordset::~ZarnLibRecordset() = default;

bool ZarnLibRecordset::IsEof() {
  EnsureFetched();
  return state_ == State::AtEnd;
}

void ZarnLibRecordset::MoveNext() {
  EnsureFetched();
  if (++row_ < row_count_) return;
  // With 3 rows, the third call brings row_ to 3 and ends up here. Local steps have no block rows,
  // so each call gets here and FollowLocalSteps then corrects the state.
  state_ = State::AtEnd;
  if (local_steps_) {
    local_steps_->ReadResults();
    FollowLocalSteps();
  }
}

void ZarnLibRecordset::ResetCursor() {
  EnsureFetched();
  row_ = 0;
  state_ = row_count_ > 0 ? State::OnRow : State::AtEnd;
  if (local_steps_) {
    local_steps_->Rewind();
    FollowLocalSteps();
  }
}

FetchFailure ZarnLibRecordset::Failure() {
  EnsureFetched();
  return failure_;
}

size_t ZarnLibRecordset::RowCount() {
  EnsureFetched();
  return row_count_;
}

size_t ZarnLibRecordset::ColumnCount() {
  EnsureFetched();
  return blocks_.size();
}

std::optional<int> ZarnLibRecordset::GetColumnIndex(std::string_view name) {
  if (name.empty()) return std::nullopt;
  EnsureFetched();
  // The table's definition is asked only when there are no blocks; otherwise a name not found
  // among them can only be an extension column.
  if (blocks_.empty()) return FindDefinedColumn(name);
  const std::optional<int> column = FindBlock(name);
  return column ? column : FindExtensionColumn(name);
}

std::optional<std::string_view> ZarnLibRecordset::GetColumnName(int column) {
  const ZarnLibClientDATC* const block = GetBlock(column);
  return block ? block->Name() : DefinedColumns().NameOf(column);
}

CompactValue ZarnLibRecordset::GetCell(int column) {
  ZarnLibClientDATC* const block = GetBlock(column);
  return block ? block->GetCell(row_) : CompactValue{};
}

bool ZarnLibRecordset::GetValue(int column, ZarnLibValue& value) {
  if (settings_.value_source != ValueSource::Result) {
    if (GetListedValue(column, value)) return true;
    if (settings_.value_source == ValueSource::ListOnly) return false;
  }
  ZarnLibClientDATC* const block = GetBlock(column);
  if (!block) return GetValueWithoutBlock(column, value);
  block->GetValue(row_, value);
  return true;
}

int32_t ZarnLibRecordset::GetLongByName(std::string_view name) {
  const std::optional<int> column = GetColumnIndex(name);
  return column ? GetLong(*column) : 0;
}

ZarnLibClientDATC* ZarnLibRecordset::GetBlock(int column) {
  EnsureFetched();
  return HasColumn(column) ? blocks_[column].get() : nullptr;
}

std::unique_ptr<ZarnLibClientDATC> ZarnLibRecordset::DetachBlock(int column) {
  ZarnLibClientDATC* const block = GetBlock(column);
  if (!block) return nullptr;
  // The block refers into the client's reply, so it must get its own bytes before it leaves. The
  // null left in its place keeps the other numbers valid.
  block->Load(block->Packet(), Attach::Copy);
  return std::move(blocks_[column]);
}

// Also true for a detached column, whose slot is still there.
bool ZarnLibRecordset::HasColumn(int column) const {
  return column >= 0 && std::cmp_less(column, blocks_.size());
}

std::optional<int> ZarnLibRecordset::FindBlock(std::string_view name) const {
  for (int column = 0; HasColumn(column); ++column) {
    if (blocks_[column] && EqualsNoCase(blocks_[column]->Name(), name)) return column;
  }
  return std::nullopt;
}

ZarnLibValue ZarnLibRecordset::ValueOf(int column) {
  ZarnLibValue value;
  GetValue(column, value);
  return value;
}

}  // namespace quorvanta
