/*
 * Scans the rows of a cached table from front to back and stops at those whose key cell equals the
 * number in operand 2. SetStep comes first, then ReadDatf, which loads the file and goes to the
 * first match; ReadResults goes on from there. The views in rows_, unread_ and row_ point into
 * file_, so file_ must not change while they are in use.
 */
#include "protocol/query/query_step_exe.h"

#include <utility>

#include "foundation/system/file.h"
#include "protocol/packet/field_values.h"
#include "protocol/schema/table_def.h"
#include "protocol/schema/table_id.h"

namespace quorvanta {
namespace {

// The fields of a cache file.
constexpr FieldId kColumnWordsField = 6;  // One word for each column.
constexpr FieldId kRowsField = 13;

// The limits of its format.
constexpr ptrdiff_t kLongestHeader = 2038;
constexpr size_t kLongestRow = 2345;

}  // namespace

void ZarnLibQueryStepExe::SetStep(const ZarnLibQueryStep& step, std::string_view table_name) {
  step_ = step;
  table_name_ = table_name;
}

void ZarnLibQueryStepExe::ReadDatf() {
  std::optional<std::string> file = ReadTableFile();
  file_ = file ? std::move(*file) : std::string();
  failure_ = Failure::None;
  // The header fails for a missing file as well, as its contents are empty. `file` tells the two
  // apart, since it still counts as set after its text was moved out.
  if (!ReadHeader()) failure_ = file ? Failure::DamagedTable : Failure::NoTable;
  // Must follow ReadHeader, since it needs the columns and the width of a row.
  key_column_ = KeyColumn();
  Rewind();
}

void ZarnLibQueryStepExe::Rewind() {
  unread_ = rows_;
  // Cells may repeat the row before, so without this the first row could inherit from the last one
  // read.
  std::ranges::fill(row_, CompactValue{.kind = CompactKind::Null});
  ReadResults();
}

void ZarnLibQueryStepExe::ReadResults() {
  at_end_ = true;
  if (!key_column_ || step_.op != StepOperator::Equals) return;

  const int32_t wanted = step_.GetOperandInt();
  ZarnLibValue key;
  // Rows that do not match are decoded as well, because later rows may take cells from them.
  while (at_end_ && !unread_.empty()) {
    if (!ReadRow()) {
      // Where the next row starts is unknown after a damaged one, so further calls find the end at
      // once.
      unread_ = {};
      failure_ = Failure::DamagedTable;
      return;
    }
    AssignCompactValue(row_[*key_column_], key);
    at_end_ = key.AsLong() != wanted;
  }
}

CompactValue ZarnLibQueryStepExe::GetCell(int column) const {
  if (at_end_ || column < 0 || std::cmp_greater_equal(column, row_.size())) {
    return {.kind = CompactKind::Null};
  }
  return row_[column];
}

void ZarnLibQueryStepExe::GetValue(int column, ZarnLibValue& value) const {
  AssignCompactValue(GetCell(column), value);
}

std::optional<std::string> ZarnLibQueryStepExe::ReadTableFile() const {
  ZarnLibTableDef table{.owner_id = endpoint_id_};
  const bool cached = MarkOf(step_.table_id) > 0
                          ? table.CacheFileExists(owner_, step_.table_id)
                          : table.FetchData(owner_, table_name_, IfUncached::Fetch);
  const std::optional<std::wstring> path = cached ? table.CacheFileName(owner_) : std::nullopt;
  return path ? ReadFileContents(*path) : std::nullopt;
}

// False, and no rows, when the file does not lead up to them.
bool ZarnLibQueryStepExe::ReadHeader() {
  columns_.Clear();
  row_.clear();
  rows_ = {};

  const ByteSpan file = AsBytes(file_);
  size_t column_count = 0;
  for (const ZarnField& field : FieldRange(FieldsOf(file))) {
    if (IsEmbeddedPacket(field, ZarnLibColumnDef::kVerb)) columns_.Append().Decode(field.data);
    // The rows end the walk, so the words have to come before them: 24 bytes make six columns.
    if (field.id == kColumnWordsField) column_count = field.data.size() / sizeof(uint32_t);
    if (field.id != kRowsField) continue;

    if (field.data.data() - file.data() > kLongestHeader) return false;
    row_.resize(column_count);
    rows_ = field.data;
    return true;
  }
  return false;
}

std::optional<int> ZarnLibQueryStepExe::KeyColumn() const {
  std::optional<int> column;
  if (step_.key_column > 0) {
    // A number wins over a name; number 3 is index 2.
    column = step_.key_column - 1;
  } else if (step_.operand_1) {
    column = columns_.OrdinalOf(*step_.operand_1);
  }
  return column && std::cmp_less(*column, row_.size()) ? column : std::nullopt;
}

bool ZarnLibQueryStepExe::ReadRow() {
  // The window makes a row fail that does not end within kLongestRow bytes.
  const ByteSpan window = unread_.first(std::min(unread_.size(), kLongestRow));
  ByteReader reader(window);
  for (CompactValue& cell : row_) {
    const std::optional<CompactValue> value = ReadStepValue(reader);
    if (!value) return false;
    // A cell without a value is the same as in the row before.
    if (value->kind != CompactKind::None) cell = *value;
  }
  // If 2300 bytes of a 2345-byte window are left over, the row took 45.
  unread_ = unread_.subspan(window.size() - reader.Rest().size());
  return true;
}

}  // namespace quorvanta
