// What a query answers to value and bulk calls.
#include <algorithm>
#include <utility>

#include "addin/excel/results.h"
#include "addin/selection/row_number.h"
#include "addin/selection/selection_query.h"
#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

// `value`, a block or an element that holds #NULL!, stays so for a row that has no value.
void GetCellValue(XLOPER12& value, const Column& column, size_t row) {
  const Cell cell = column.At(row);
  if (const double* number = std::get_if<double>(&cell)) {
    value = NumberOper(*number);
  } else if (const auto* text = std::get_if<std::string_view>(&cell)) {
    XlOper_SetStringN(value, *text);
  }
}

ResultBlock CountResult(size_t count) { return NumberResult(static_cast<double>(count)); }

ResultBlock UnknownFieldResult(std::string_view name) {
  return TextResult("ERROR. Field (" + std::string(name) + ") is unknown");
}

ResultBlock BlockOf(std::span<const BulkColumn> columns, size_t rows) {
  ResultBlock block = ArrayResult(static_cast<int32_t>(rows), static_cast<int32_t>(columns.size()));
  auto element = ElementsOf(*block).begin();
  for (size_t row = 0; row < rows; ++row) {
    for (const BulkColumn& column : columns) GetCellValue(*element++, column.field->Values(), row);
  }
  return block;
}

}  // namespace

void SelectionQuery::GetValue(std::string_view field_name, std::string_view index_type,
                              std::string_view index, AsyncCall call) {
  field_name = Trimmed(field_name);
  if (EqualsNoCase(index_type, "meta")) {
    call.Answer(MetaValue(field_name, Trimmed(index)));
    return;
  }

  const SelectionField* const key_field = index_type.empty() ? nullptr : KeyFieldFor(index_type);
  if (!index_type.empty() && !key_field) {
    call.Answer(NullResult());
    return;
  }
  // A row number is known at once; a key only once the load has ended.
  const std::optional<size_t> row = key_field ? std::nullopt : RowOfNumber(index);
  const SelectionField* const field = key_field || row ? AddField(field_name) : nullptr;
  ResultBlock value = !field      ? NullResult()
                      : key_field ? ValueAtIndexIfReady(*field, key_field, index)
                                  : ValueIfReady(*field, row);
  if (value) {
    call.Answer(std::move(value));
    return;
  }

  QueueRequest(NewRequest(field, key_field, index, std::move(call)));
}

// None for an index that names no row, and while the key field has yet to come.
std::optional<size_t> SelectionQuery::RowNamedBy(const SelectionField* key_field,
                                                 std::string_view index) {
  return key_field ? key_field->FindRow(index) : RowOfNumber(index);
}

PooledRequest SelectionQuery::NewRequest(const SelectionField* field,
                                         const SelectionField* key_field, std::string_view index,
                                         AsyncCall call) {
  PooledRequest request = SelectionRequestPool_Acquire(std::move(call));
  request->field = field;
  request->key_field = key_field;
  request->index = index;
  return request;
}

void SelectionQuery::GetBulkArray(int32_t rows, std::span<const std::string_view> names,
                                  AsyncCall call) {
  std::vector<BulkColumn> columns;
  for (const std::string_view spelt : names) {
    const std::string_view name = Trimmed(spelt);
    const SelectionField* const field = AddField(name);
    if (!field) {
      call.Answer(UnknownFieldResult(name));
      return;
    }
    columns.push_back({std::string(name), field});
  }

  // A block can be large, so it is always the worker that makes it.
  PooledRequest request = SelectionRequestPool_Acquire(std::move(call));
  request->kind = RequestKind::Bulk;
  request->rows = rows;
  request->columns = std::move(columns);
  QueueRequest(std::move(request));
}

// Never null: it tells of the table as it is now.
ResultBlock SelectionQuery::MetaValue(std::string_view name, std::string_view index) const {
  if (!index.empty()) {
    const SelectionField* const field = FindField(index);
    if (!field) return NullResult();
    if (EqualsNoCase(name, "memory.bytes")) return CountResult(field->Values().MemoryBytes());
    if (EqualsNoCase(name, "duplicate.count")) return CountResult(field->CountDuplicates());
    return NullResult();
  }

  if (EqualsNoCase(name, "ready")) return NumberResult(phase_ == Phase::Loading ? 0 : 1);
  if (EqualsNoCase(name, "count")) return CountResult(row_count_);
  if (!EqualsNoCase(name, "memory.bytes")) return NullResult();
  size_t bytes = 0;
  for (const SelectionField* field : AllFields()) bytes += field->Values().MemoryBytes();
  return CountResult(bytes);
}

ResultBlock SelectionQuery::ValueIfReady(const SelectionField& field,
                                         std::optional<size_t> row) const {
  if (phase_ == Phase::Loading) return nullptr;
  if (!row || *row >= row_count_) return NullResult();
  if (field.IsPending()) return nullptr;

  ResultBlock value = NullResult();
  GetCellValue(*value, field.Values(), *row);
  return value;
}

// The phase is read before the key is looked up. Until the load has ended a key finds no row, and
// if the load ended in between, a key looked up too soon would answer #NULL! for a row it has.
ResultBlock SelectionQuery::ValueAtIndexIfReady(const SelectionField& field,
                                                const SelectionField* key_field,
                                                std::string_view index) const {
  if (phase_ == Phase::Loading) return nullptr;
  return ValueIfReady(field, RowNamedBy(key_field, index));
}

ResultBlock SelectionQuery::BlockIfReady(int32_t wanted_rows,
                                         std::span<const BulkColumn> columns) const {
  if (phase_ == Phase::Loading) return nullptr;
  const size_t rows = row_count_;
  if (rows == 0) return NullResult();

  bool pending = false;
  for (const BulkColumn& column : columns) {
    const FieldState state = column.field->State();
    if (state == FieldState::Unknown) return UnknownFieldResult(column.name);
    if (state == FieldState::Failed) return NullResult();
    if (state != FieldState::Loaded) pending = true;
  }
  if (pending) return nullptr;
  return BlockOf(columns, wanted_rows > 0 ? std::min<size_t>(wanted_rows, rows) : rows);
}

}  // namespace quorvanta
