#include "addin/selection/row_pairing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/ascii.h"
#include "foundation/text/fields.h"
#include "foundation/text/number_text.h"

namespace quorvanta::test {
namespace {

using Cells = std::vector<Cell>;

// "-" is no value, "nan" a number that equals nothing; a word is a text.
Cell CellOf(std::string_view word) {
  if (word == "-") return {};
  if (word == "nan") return NAN;
  if (IsDigit(word.front())) return LeadingDouble(word);
  return word;
}

// Rows apart by blanks, their fields by "/": "5/1 5/2" is two rows of two fields.
std::vector<Cells> FieldsOf(std::string_view rows) {
  std::vector<Cells> fields;
  for (const std::string_view row : SplitFields(rows, " ")) {
    const std::vector<std::string_view> words = SplitFields(row, "/");
    fields.resize(words.size());
    for (size_t i = 0; i < words.size(); ++i) fields[i].push_back(CellOf(words[i]));
  }
  return fields;
}

Cells CellsOf(std::string_view rows) {
  const std::vector<Cells> fields = FieldsOf(rows);
  return fields.empty() ? Cells() : fields.front();
}

Column ColumnOf(const Cells& cells) {
  const bool texts = std::ranges::any_of(
      cells, [](const Cell& cell) { return std::holds_alternative<std::string_view>(cell); });
  Column column(texts ? FieldKind::Texts : FieldKind::Doubles, cells.size(), 0);
  for (const Cell& cell : cells) column.Append(cell);
  return column;
}

// The rows of the column as CellOf reads them.
std::string WordsOf(const Column& column) {
  std::string words;
  for (size_t row = 0; row < column.RowCount(); ++row) {
    const Cell cell = column.At(row);
    if (row > 0) words += ' ';
    if (std::holds_alternative<std::monostate>(cell)) {
      words += '-';
    } else if (const double* number = std::get_if<double>(&cell)) {
      words += std::isnan(*number) ? "nan" : std::to_string(static_cast<int64_t>(*number));
    } else {
      words += std::get<std::string_view>(cell);
    }
  }
  return words;
}

// The fields of the rows of one query.
class Side {
 public:
  explicit Side(std::string_view rows) {
    for (const Cells& cells : FieldsOf(rows)) columns_.push_back(ColumnOf(cells));
    for (const Column& column : columns_) fields_.push_back(&column);
  }

  RowFields Fields() const { return fields_; }
  RowFields Leading(size_t count) const { return Fields().first(count); }

 private:
  std::vector<Column> columns_;
  std::vector<const Column*> fields_;
};

TEST(RowPairing, GivesEachRowTheValueOfItsOwnRowOrNone) {
  const struct {
    const char* name;
    const char* wanted;
    const char* offered;
    const char* values;  // Those of the offered rows.
    const char* placed;
    size_t rows_without_value;
    bool wanted_differ = true;  // As a caller may know it.
  } cases[] = {
      {"unchanged", "1 2 3", "1 2 3", "10 20 30", "10 20 30", 0},
      {"in another order", "b a c", "c b a", "30 20 10", "20 10 30", 0},
      {"a row deleted, one added", "1 2 3", "1 3 4", "10 30 40", "10 - 30", 1},
      // Stock by product and location, ordered by location: product 2 at location 1 has gone.
      {"a repeated key with a row deleted", "1/1 2/1 1/2 2/2", "1/1 1/2 2/2", "11 12 22",
       "11 - 12 22", 1},
      {"tied rows in another order", "5/2 5/1 6/1", "5/1 5/2 6/1", "51 52 61", "52 51 61", 0},
      // Known by product and sequence: the first row's sequence changed, and the two swapped.
      {"rows that swapped places", "1/1 1/2 2/3", "1/2 1/9 2/3", "20 10 30", "- 20 30", 1},
      {"a row deleted and one inserted", "1/1 1/2 2/3", "1/2 1/5 2/3", "20 40 30", "- 20 30", 1},
      {"rows that nothing tells apart", "5 5 6", "5 5 6", "51 52 61", "- - 61", 2, false},
      {"rows that nothing tells apart, with one value", "5 5 6", "5 5 6", "7 7 61", "7 7 61", 0,
       false},
      {"rows that nothing tells apart, all NaN", "5 5 6", "5 5 6", "nan nan 61", "nan nan 61", 0,
       false},
      {"rows that nothing tells apart, NaN and a number", "5 5", "5 5", "nan 7", "- -", 2, false},
      {"one of them deleted", "5 5 6", "5 6", "7 61", "- - 61", 2, false},
      {"a key that came to repeat", "5 6", "5 6 6", "51 61 62", "51 -", 1},
      {"fields without a value or that equal nothing", "1 - nan 4", "1 - nan 4", "10 20 30 40",
       "10 - - 40", 2},
      {"nothing offered", "1 2", "", "", "- -", 2},
  };
  for (const auto& each : cases) {
    const Side wanted(each.wanted), offered(each.offered);
    // Knowing that the rows differ may save work, but changes no answer.
    for (const bool wanted_differ : {false, each.wanted_differ}) {
      const PlacedColumn placed = PlaceByRow(ColumnOf(CellsOf(each.values)), offered.Fields(),
                                             wanted.Fields(), wanted_differ);
      EXPECT_EQ(WordsOf(placed.values), each.placed) << each.name;
      EXPECT_EQ(placed.rows_without_value, each.rows_without_value) << each.name;
    }
  }
}

TEST(RowPairing, CountsTheLeadingFieldsThatTellRowsApart) {
  const struct {
    const char* rows;
    size_t fields;
  } cases[] =
      {
          {"1/a 2/a 3/b", 1},         {"1/a 1/b 2/a", 2}, {"2/x/p 1/y/p 1/x/q 1/y/q", 3},
          {"1/a 1/a 2/b", 0},         {"5 5", 0},         {"A a", 1},
          {"nan/1 nan/1 -/- -/-", 1},  // They match nothing, so nothing can be mistaken for them.
          {"1/nan 1/nan", 2},         {"7", 1},
      };
  for (const auto& each : cases) {
    EXPECT_EQ(CountFieldsThatTellRowsApart(Side(each.rows).Fields()), each.fields) << each.rows;
  }
  EXPECT_EQ(CountFieldsThatTellRowsApart({}), 0u);
}

TEST(RowPairing, CountsTheValuesThatRepeat) {
  EXPECT_EQ(CountRepeatedValues(ColumnOf(CellsOf("3 1 3 2 1 3 nan nan - -"))), 2u);
  EXPECT_EQ(CountRepeatedValues(ColumnOf(CellsOf("a A b"))), 0u);
  EXPECT_EQ(CountRepeatedValues(ColumnOf({})), 0u);
}

}  // namespace
}  // namespace quorvanta::test
