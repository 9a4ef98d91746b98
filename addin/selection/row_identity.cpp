/*
 * Turns one column of a query's result into cells that can be compared for equality with those of
 * another query. Reading a column of its own takes two passes: the first picks the narrowest form
 * that fits each value that can match, the second converts row by row. A later query is read in
 * the form already picked, because the same value gives different cells in different forms. Both
 * paths share one conversion, so equal values come out equal on either side.
 */
#include "addin/selection/row_identity.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "protocol/query/zarn_lib_recordset.h"

namespace quorvanta {
namespace {

constexpr double kFirstBeyondInt64 = 9223372036854775808.0;  // 2^63

// What no value can equal.
bool MatchesNothing(const CompactValue& value) {
  if (value.kind == CompactKind::None || value.kind == CompactKind::Null) return true;
  const bool real = value.kind == CompactKind::Double || value.kind == CompactKind::Date;
  return real && std::isnan(value.real);
}

std::optional<double> ExactDouble(const CompactValue& value) {
  if (value.kind == CompactKind::Double) return value.real;
  if (value.kind != CompactKind::Int32 && value.kind != CompactKind::Int64) return std::nullopt;
  const auto number = static_cast<double>(value.integer);
  // The range test must come first: the largest int64 rounds up to 2^63, and casting that back is
  // undefined. The cast then catches rounding: 9007199254740993 becomes 9007199254740992 and is
  // refused.
  if (number >= kFirstBeyondInt64 || static_cast<int64_t>(number) != value.integer) {
    return std::nullopt;
  }
  return number;
}

// A number that is whole, as an integer, so that 3 and 3.0 are one value as they are in SQL.
std::optional<int64_t> WholeNumber(const CompactValue& value) {
  if (value.kind == CompactKind::Int32 || value.kind == CompactKind::Int64) return value.integer;
  // NaN fails the comparison with its own truncation; infinity passes it and is stopped by the
  // range.
  if (value.kind != CompactKind::Double || std::trunc(value.real) != value.real ||
      value.real < -kFirstBeyondInt64 || value.real >= kFirstBeyondInt64) {
    return std::nullopt;
  }
  return static_cast<int64_t>(value.real);
}

// The payload takes eight bytes, highest first: 258 ends in the bytes 1 and 2.
void AppendTagged(std::string& bytes, char tag, uint64_t payload) {
  bytes += tag;
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(payload >> shift);
}

void AppendTagged(std::string& bytes, char tag, double payload) {
  AppendTagged(bytes, tag, std::bit_cast<uint64_t>(payload));
}

std::string TaggedBytes(const CompactValue& value) {
  std::string bytes;
  // Whole numbers go first, so that a double 3.0 gets the tag and bytes of the integer 3; 2.5 and
  // 1e300 fall through to 'f'.
  if (const std::optional<int64_t> whole = WholeNumber(value)) {
    AppendTagged(bytes, 'i', static_cast<uint64_t>(*whole));
  } else if (value.kind == CompactKind::Double) {
    AppendTagged(bytes, 'f', value.real);
  } else if (value.kind == CompactKind::Money) {
    AppendTagged(bytes, 'm', static_cast<uint64_t>(value.integer));
  } else if (value.kind == CompactKind::Date) {
    AppendTagged(bytes, 'd', value.real);
  } else {
    bytes = 't';
    bytes += value.text;
  }
  return bytes;
}

// The cell may view `bytes` or the text of `value`, so use it before either changes.
Cell IdentityCell(const CompactValue& value, IdentityForm form, std::string& bytes) {
  if (MatchesNothing(value)) return {};
  switch (form) {
    case IdentityForm::Numbers:
      if (const std::optional<double> number = ExactDouble(value)) return *number;
      return {};
    case IdentityForm::Texts:
      if (value.kind == CompactKind::Text) return value.text;
      return {};
    case IdentityForm::Tagged:
      bytes = TaggedBytes(value);
      return std::string_view(bytes);
  }
  return {};
}

struct Holding {
  IdentityForm form;
  FieldKind kind;  // Integers where each number is an integer that 32 bits hold, which is compact.
};

// The first form that holds every value of the column.
Holding HoldingFor(ZarnLibRecordset& records, size_t column) {
  ZarnLibClientDATC& block = *records.GetBlock(static_cast<int>(column));
  bool numbers = true;
  bool integers = true;
  bool texts = true;
  for (size_t row = 0; row < records.RowCount() && (numbers || texts); ++row) {
    const CompactValue value = block.GetCell(row);
    // Skipped values rule out no form, so a column with nothing to match ends as Numbers with
    // Integers.
    if (MatchesNothing(value)) continue;
    numbers = numbers && ExactDouble(value).has_value();
    // Counts only while `numbers` holds. One 3.0 or 3000000000 makes the column Doubles.
    integers =
        integers && value.kind != CompactKind::Double && std::in_range<int32_t>(value.integer);
    texts = texts && value.kind == CompactKind::Text;
  }
  if (numbers) return {IdentityForm::Numbers, integers ? FieldKind::Integers : FieldKind::Doubles};
  // Dates or money alone also end as Tagged, since neither passes as a number or a text.
  return {texts ? IdentityForm::Texts : IdentityForm::Tagged, FieldKind::Texts};
}

Column ReadAs(ZarnLibRecordset& records, size_t column, IdentityForm form, FieldKind kind) {
  ZarnLibClientDATC& block = *records.GetBlock(static_cast<int>(column));
  const size_t rows = records.RowCount();
  Column identity(kind, rows, block.MostRows());
  std::string bytes;
  for (size_t row = 0; row < rows; ++row) {
    // Rows without a value are appended too, which keeps row numbers in step with the result.
    identity.Append(IdentityCell(block.GetCell(row), form, bytes));
  }
  return identity;
}

}  // namespace

IdentityColumn ShownIdentity(FieldKind kind) {
  return {kind == FieldKind::Texts ? IdentityForm::Texts : IdentityForm::Numbers, true, {}};
}

IdentityColumn ReadOwnIdentity(ZarnLibRecordset& records, size_t column) {
  const Holding holding = HoldingFor(records, column);
  return {holding.form, false, ReadAs(records, column, holding.form, holding.kind)};
}

Column ReadIdentity(ZarnLibRecordset& records, size_t column, IdentityForm form) {
  // Doubles even if the other query's copy is Integers: this result may hold fractions or numbers
  // beyond 32 bits.
  const FieldKind kind = form == IdentityForm::Numbers ? FieldKind::Doubles : FieldKind::Texts;
  return ReadAs(records, column, form, kind);
}

}  // namespace quorvanta
