/*
 * Checks that an index over a column leads from a key to the first row that holds it, and that it
 * knows whether values repeat. ColumnOf appends cells in order, so a cell's position in the list
 * is its row number, and ExpectRows builds the index and tries each key against it. The integer
 * tests use both widely spread and closely packed keys, since the two are looked up differently.
 */
#include "addin/selection/key_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace quorvanta::test {
namespace {

constexpr std::nullopt_t kNoRow = std::nullopt;

Column ColumnOf(FieldKind kind, const std::vector<Cell>& cells) {
  Column column(kind, cells.size(), 0);
  for (const Cell& cell : cells) column.Append(cell);
  return column;
}

struct Lookup {
  Cell key;
  std::optional<size_t> row;
};

void ExpectRows(const Column& column, const std::vector<Lookup>& lookups, bool repeats) {
  const KeyIndex index(column);
  // On a failure key.index() tells which kind of value the key held, not the value itself.
  for (const auto& [key, row] : lookups) EXPECT_EQ(index.Find(key), row) << key.index();
  EXPECT_EQ(index.HasRepeats(), repeats);
}

// An integer that a key equals in its low 32 bits only, or nearly, is no match.
TEST(KeyIndex, FindsAnIntegerOnlyByItsWholeValue) {
  // 4294967301 is 2^32 + 5 and 4294967293 is 2^32 - 3, so cut to 32 bits they would pass for 5 and
  // -3. The 5 in row 4 is a repeat, and its key still leads to row 0.
  const Column column = ColumnOf(FieldKind::Integers, {5.0, -3.0, {}, 0.0, 5.0, 2147483647.0});
  ExpectRows(column,
             {{5.0, 0},
              {-3.0, 1},
              {-0.0, 3},
              {2147483647.0, 5},
              {4294967301.0, kNoRow},
              {4294967293.0, kNoRow},
              {5.5, kNoRow},
              {NAN, kNoRow},
              {7.0, kNoRow},
              {Cell(), kNoRow},
              {std::string_view("5"), kNoRow}},
             true);
}

// Keys that lie close together are found by their place from the lowest: keys beside the lowest and
// the highest, and in a gap between them, are no match.
TEST(KeyIndex, FindsIntegersThatLieCloseTogether) {
  // The places run from -3 at 0 to 7 at 10. Keys -4 and 8 fall just outside them, and 6 has a
  // place, 9, that no row fills.
  const Column column = ColumnOf(FieldKind::Integers, {5.0, -3.0, {}, 0.0, 5.0, 7.0, {}});
  ExpectRows(column,
             {{5.0, 0},
              {-3.0, 1},
              {-0.0, 3},
              {7.0, 5},
              {-4.0, kNoRow},
              {8.0, kNoRow},
              {6.0, kNoRow},
              {4294967301.0, kNoRow},
              {5.5, kNoRow},
              {NAN, kNoRow},
              {std::string_view("5"), kNoRow}},
             true);
  // The lowest key is the smallest 32-bit integer. -2147483646 has place 2, one past the highest
  // key, and the single empty cell is not a repeat.
  ExpectRows(ColumnOf(FieldKind::Integers, {-2147483648.0, -2147483647.0, {}}),
             {{-2147483648.0, 0}, {-2147483647.0, 1}, {-2147483646.0, kNoRow}}, false);
  ExpectRows(ColumnOf(FieldKind::Integers, {3.0, 3.0}), {{3.0, 0}}, true);
  // The empty first cell still counts as a row, so 10 is found in row 1, not 0.
  ExpectRows(ColumnOf(FieldKind::Integers, {{}, 10.0, 11.0, 12.0, 10.0}),
             {{9.0, kNoRow}, {10.0, 1}, {11.0, 2}, {12.0, 3}, {13.0, kNoRow}}, true);
  ExpectRows(ColumnOf(FieldKind::Integers, {10.0, 12.0, 11.0}),
             {{10.0, 0}, {11.0, 2}, {12.0, 1}, {13.0, kNoRow}}, false);
  // Two cells without a value count as a repeat although no key finds them, and with no lowest
  // value to measure from the lookup must still work.
  ExpectRows(ColumnOf(FieldKind::Integers, {{}, {}}), {{0.0, kNoRow}}, true);
}

TEST(KeyIndex, FindsATextInAnyCaseAndANumberOfAnyKind) {
  // "Oak" and "OAK" are one key, which makes the repeat. The empty text in row 1 is not found even
  // by an empty key.
  ExpectRows(ColumnOf(FieldKind::Texts, {std::string_view("Oak"), std::string_view(""),
                                         std::string_view("ash"), std::string_view("OAK")}),
             {{std::string_view("oAk"), 0},
              {std::string_view("ASH"), 2},
              {std::string_view(""), kNoRow},
              {std::string_view("elm"), kNoRow}},
             true);
  // Zero is found whatever its sign, while NaN equals nothing, itself included.
  ExpectRows(ColumnOf(FieldKind::Doubles, {0.5, -0.0, NAN, 1e300}),
             {{0.5, 0}, {0.0, 1}, {1e300, 3}, {NAN, kNoRow}, {0.25, kNoRow}}, false);
}

}  // namespace
}  // namespace quorvanta::test
