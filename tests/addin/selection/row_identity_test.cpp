/*
 * Checks when a row of one query counts as the same row in another, judged by the values of one
 * identity column. The helpers build column bytes by hand, and Matches wraps them in packets and
 * reads both sides. The first query is read by ReadOwnIdentity, which also settles the form; the
 * other is then read in that form, so the order of the two reads is fixed. The cells are compared
 * row by row.
 */
#include "addin/selection/row_identity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/canned_query.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

// Values in the compact coding of a column.
template <typename Number>
std::string Coded(uint8_t code, Number number) {
  // The string gets its full size first, nine bytes for an eight-byte number. The code stays in
  // byte 0 and the number is copied over the rest in the machine's own byte order.
  std::string bytes(1 + sizeof number, static_cast<char>(code));
  std::memcpy(bytes.data() + 1, &number, sizeof number);
  return bytes;
}
std::string Integer(int64_t number) { return Coded(0x08, number); }
std::string Fraction(double number) { return Coded(0x10, number); }
std::string Money(int64_t units) { return Coded(0x11, units); }
std::string Text(const std::string& text) {
  // The braces make a string of two characters, the code and the length; parentheses would mean a
  // count and a fill character. The length has one byte, so a text must be shorter than 256 bytes.
  return std::string{'\x22', static_cast<char>(text.size())} + text;
}
const std::string kNull = "\xfd";

std::string Joined(const std::vector<std::string>& values) {
  std::string bytes;
  for (const std::string& value : values) bytes += value;
  return bytes;
}

// Whether each row of the other query equals the same row of the first, each read in the form
// that holds the first.
std::vector<bool> Matches(const std::vector<std::string>& first,
                          const std::vector<std::string>& other) {
  CannedQuery mine(WirePacket("ARAY", WireColumn("k", first.size(), Joined(first))));
  CannedQuery theirs(WirePacket("ARAY", WireColumn("k", other.size(), Joined(other))));
  // These calls are made for their effect on the rows, as the result is not used, and they come
  // before the column is read.
  mine.rows.IsEof();
  theirs.rows.IsEof();
  const IdentityColumn identity = ReadOwnIdentity(mine.rows, 0);
  const Column read = ReadIdentity(theirs.rows, 0, identity.form);

  std::vector<bool> matches;
  // Both lists must have the same length, since the other column is read at every row of the
  // first.
  for (size_t row = 0; row < first.size(); ++row) {
    const Cell cell = identity.values.At(row);
    // Two cells without a value compare equal as variants, so a null has to be ruled out by hand.
    // NaN needs no such test, because it differs from itself.
    matches.push_back(!std::holds_alternative<std::monostate>(cell) && cell == read.At(row));
  }
  return matches;
}

TEST(RowIdentity, ValuesMatchAsTheServerSentThem) {
  // This number needs 61 bits and a double keeps 53, so as a double it would turn into 2^60. It
  // stays itself only if the integers are read whole.
  const int64_t beyond_doubles = (int64_t{1} << 60) + 1;
  // Each entry of matches speaks of the same position in both lists. In the first case 5 is sent
  // as a fraction but equals the integer 5, 8 differs from 7, and -3 agrees: true, false, true.
  // The text "5" is no match for the integer 5, though the row after it still matches.
  const struct {
    const char* name;
    std::vector<std::string> first;
    std::vector<std::string> other;
    std::vector<bool> matches;
  } cases[] = {
      {"integers, and a fraction that is whole",
       {Integer(5), Integer(7), Integer(-3)},
       {Fraction(5), Integer(8), Integer(-3)},
       {true, false, true}},
      {"fractions",
       {Fraction(0.25), Fraction(0.75)},
       {Fraction(0.25), Fraction(0.5)},
       {true, false}},
      {"texts, byte for byte", {Text("K1"), Text("K2")}, {Text("K1"), Text("k2")}, {true, false}},
      {"a text is no number", {Integer(5), Integer(6)}, {Text("5"), Integer(6)}, {false, true}},
      {"integers that no double holds",
       {Integer(beyond_doubles), Integer(2)},
       {Integer(beyond_doubles), Integer(beyond_doubles - 1)},
       {true, false}},
      {"money", {Money(15'000), Money(20'000)}, {Money(15'000), Fraction(2)}, {true, false}},
      {"several kinds", {Text("a"), Integer(1)}, {Text("a"), Fraction(1)}, {true, true}},
      {"null and NaN match nothing",
       {kNull, Fraction(NAN), Fraction(1)},
       {kNull, Fraction(NAN), Fraction(1)},
       {false, false, true}},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(Matches(each.first, each.other), each.matches) << each.name;
  }
}

}  // namespace
}  // namespace quorvanta::test
