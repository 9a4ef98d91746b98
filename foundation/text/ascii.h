// Byte texts by ASCII rules, whatever the locale of the process that loaded us.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace quorvanta {

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// One of kWhiteSpace: the blank and the controls from tab to carriage return.
constexpr bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
constexpr char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// True for one or more digits and nothing else.
constexpr bool IsDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, IsDigit);
}

inline std::string LowerCased(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), ToLower);
  return lower;
}

// Letters mostly agree in case too, so each pair is compared as it is first.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  const auto same = [](char x, char y) { return x == y || ToLower(x) == ToLower(y); };
  return a.size() == b.size() && std::ranges::equal(a, b, same);
}

// Whether the two hold the same bytes. It compares eight at a time in place, where the memcmp of
// Wine's run-time library is a call that goes byte by byte up to an aligned address, and after the
// last whole word.
inline bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t at = 0;
  for (uint64_t word = 0, other = 0; at + sizeof word <= a.size(); at += sizeof word) {
    std::memcpy(&word, a.data() + at, sizeof word);
    std::memcpy(&other, b.data() + at, sizeof other);
    if (word != other) return false;
  }
  for (; at < a.size(); ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

inline bool EndsWithBytes(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && SameBytes(text.substr(text.size() - end.size()), end);
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view start) {
  return EqualsNoCase(text.substr(0, start.size()), start);
}

// These test each character in place, where find_first_not_of would search a list for it.
constexpr std::string_view TrimmedLeft(std::string_view text) {
  return {std::ranges::find_if_not(text, IsWhiteSpace), text.end()};
}

constexpr std::string_view TrimmedRight(std::string_view text) {
  return {text.begin(), std::find_if_not(text.rbegin(), text.rend(), IsWhiteSpace).base()};
}

constexpr std::string_view Trimmed(std::string_view text) {
  return TrimmedRight(TrimmedLeft(text));
}

// The text before the first of the `separators`; all of it when there is none.
constexpr std::string_view Before(std::string_view text, std::string_view separators) {
  return text.substr(0, text.find_first_of(separators));
}

// The text after the first of the `separators`; empty when there is none.
constexpr std::string_view After(std::string_view text, std::string_view separators) {
  const size_t at = text.find_first_of(separators);
  return at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
}

// Takes the first field and the separator behind it off `text`.
constexpr std::string_view TakeField(std::string_view& text, std::string_view separators) {
  const std::string_view field = Before(text, separators);
  text = After(text, separators);
  return field;
}

// Takes `prefix` off `text`. False when the text does not begin with it.
constexpr bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// What a C function would see of the text.
constexpr std::string_view BeforeNul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// A C string that may be null.
constexpr std::string_view ViewOf(const char* text) { return text ? text : ""; }

// The text in a fixed buffer: up to its first zero byte, or all of it when it has none.
constexpr std::string_view ViewOfBuffer(std::span<const char> buffer) {
  return {buffer.begin(), std::ranges::find(buffer, '\0')};
}

}  // namespace quorvanta
