#pragma once

#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

#include "addin/excel/xloper.h"

namespace quorvanta::test {

// What a cell of the stand-in Excel holds, copied out of an XLOPER12. It compares with plain
// literals: EXPECT_EQ(value, 12.5), EXPECT_EQ(value, L"text"), EXPECT_EQ(value, kNullError).
struct CellValue {
  struct Error {
    int32_t code;
    bool operator==(const Error&) const = default;
  };
  using Rows = std::vector<std::vector<CellValue>>;

  CellValue() = default;  // An empty cell, or no answer.
  CellValue(double number) : held(number) {}
  CellValue(int number) : held(static_cast<double>(number)) {}
  CellValue(bool truth) : held(truth) {}
  CellValue(const wchar_t* text) : held(std::wstring(text)) {}
  CellValue(std::wstring text) : held(std::move(text)) {}
  CellValue(const char*) = delete;  // It would become a Boolean.
  CellValue(Error error) : held(error) {}
  CellValue(Rows rows) : held(std::move(rows)) {}

  static CellValue From(const XLOPER12& value);

  // As the cell shows it. An array is shown as {a, b; c, d}.
  std::wstring Text() const;

  // As a function receives it from a cell that refers to this one.
  std::string AsArgument() const;

  bool operator==(const CellValue&) const = default;

  std::variant<std::monostate, double, bool, std::wstring, Error, Rows> held;
};

inline constexpr CellValue::Error kNullError{xlerrNull};
inline constexpr CellValue::Error kValueError{xlerrValue};

std::ostream& operator<<(std::ostream& out, const CellValue& value);

}  // namespace quorvanta::test
