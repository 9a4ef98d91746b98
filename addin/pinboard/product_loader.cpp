#include "addin/pinboard/product_loader.h"

#include <utility>

#include "addin/excel/xloper_text.h"
#include "foundation/system/exception_barrier.h"
#include "foundation/text/string_printf.h"
#include "protocol/query/zarn_lib_recordset.h"

namespace quorvanta {
namespace {

constexpr std::string_view kClientName = "Excel Pinb Loader";
constexpr int kProductColumn = 0;
constexpr int kFactColumn = 1;

std::string SqlOf(const PinboardLoaderJob& job) {
  if (job.fact == ProductFact::Description) return "select pid,description from products";
  if (job.fact == ProductFact::Cost)
    return "select pid,costprice from products where costprice <> 0";
  return StringPrintf(
      "select pid,sum(qoh) from products_inventory where location_id=%d group by pid",
      job.location);
}

CachedValue FactOfRow(ProductFact fact, ZarnLibRecordset& records) {
  if (fact == ProductFact::Description) return Str_ToWide(records.GetString(kFactColumn).View());
  return records.GetDouble(kFactColumn);
}

// Nothing for an id that is too large. Cut down, it would be another product's.
std::optional<int32_t> ProductOfRow(ZarnLibRecordset& records) {
  ZarnLibValue value;
  records.GetValue(kProductColumn, value);
  const int64_t id = value.AsInt64();
  return std::in_range<int32_t>(id) ? std::optional(static_cast<int32_t>(id)) : std::nullopt;
}

// With fewer values than the reply announces, or more, some products would read as 0.
bool IsWhole(ZarnLibRecordset& records, int column) {
  ZarnLibClientDATC& block = *records.GetBlock(column);
  const size_t rows = records.RowCount();
  return (rows == 0 || block.HasRow(rows - 1)) && !block.HasRow(rows);
}

// Nothing when the query failed. Taken for an empty table, that would make every product read 0.
std::optional<ProductTable::Rows> FetchRows(const PinboardLoaderJob& job) {
  const std::shared_ptr<const ZarnLibProxy> proxy = ServerProfile_GetZarnProxy(job.profile);
  if (!proxy) return std::nullopt;
  ZarnLibRecordset records(RecordsetMode::Sql, SqlOf(job), kClientName, proxy.get());
  if (records.Failed() || records.ColumnCount() <= kFactColumn) return std::nullopt;

  const CachedValue zero = 0.0;  // What a product without a row answers anyway.
  ProductTable::Rows rows;
  rows.Reserve(records.RowCount());
  for (; !records.IsEof(); records.MoveNext()) {
    const std::optional<int32_t> product = ProductOfRow(records);
    if (!product) return std::nullopt;
    const CachedValue fact = FactOfRow(job.fact, records);
    if (fact != zero) rows.Add(*product, fact);
  }
  if (!IsWhole(records, kProductColumn) || !IsWhole(records, kFactColumn)) return std::nullopt;
  rows.Seal();
  return rows;
}

}  // namespace

void PinboardLoader_ThreadProc(const PinboardLoaderJob& job) {
  std::optional<ProductTable::Rows> rows;
  RunGuarded([&] { rows = FetchRows(job); });
  job.table.EndLoading(std::move(rows));
}

}  // namespace quorvanta
