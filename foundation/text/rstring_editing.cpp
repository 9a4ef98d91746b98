// RString: trimming, case, rewriting, formatting and files.
#include <algorithm>
#include <cstdarg>

#include "foundation/system/file.h"
#include "foundation/system/scope_exit.h"
#include "foundation/text/ascii.h"
#include "foundation/text/base64.h"
#include "foundation/text/code_page.h"
#include "foundation/text/rstring.h"
#include "foundation/text/string_printf.h"
#include "foundation/text/unicode.h"
#include "foundation/text/url_coding.h"

namespace quorvanta {
namespace {

constexpr size_t kMaxFormattedLength = 3'000'000;

// The first letter, and the first behind each of the `breaks`, goes up; the others go down.
void CapitaliseAfter(std::string_view breaks, std::span<char> text) {
  bool at_start = true;
  for (char& c : text) {
    if (IsLetter(c)) {
      c = at_start ? ToUpper(c) : ToLower(c);
      at_start = false;
    } else if (breaks.find(c) != std::string_view::npos) {
      at_start = true;
    }
  }
}

std::string Replaced(std::string_view text, std::string_view find, std::string_view replacement,
                     int max_count) {
  std::string result;
  for (int count = 0; count < max_count; ++count) {
    const size_t at = text.find(find);
    if (at == std::string_view::npos) break;
    result.append(text.substr(0, at)).append(replacement);
    text.remove_prefix(at + find.size());
  }
  result.append(text);
  return result;
}

bool IsUtf8LeadByte(char byte) { return static_cast<uint8_t>(byte) >= 0xC0; }

std::string LowerCasedUtf8(std::string_view text) {
  std::u32string code_points = RSText_Utf8ToUtf32(text);
  if (code_points.empty() || std::ranges::none_of(text, IsUtf8LeadByte)) return LowerCased(text);
  RSText_ToLowerUtf32(code_points.data());
  // The conversions stop at a NUL, but what lies behind it is still part of the text.
  return RSText_Utf32ToUtf8(code_points) + LowerCased(text.substr(BeforeNul(text).size()));
}

}  // namespace

template <typename Editor>
void RString::Edit(Editor edit) {
  const ExclusiveLock lock(lock_);
  DetachLocked();
  if (!View().empty()) edit(buffer_);
}

template <typename Rewriter>
void RString::Rewrite(Rewriter rewrite) {
  const ExclusiveLock lock(lock_);
  if (!View().empty()) AssignLocked(rewrite(View()));
}

void RString::TrimLeft() {
  Edit([this](RStringBuffer& text) {
    text.SkipFront(text.View().size() - TrimmedLeft(text.View()).size());
    if (!trim_by_offset_) text.MoveToFront();
  });
}

void RString::TrimRight() {
  Edit([](RStringBuffer& text) { text.Truncate(TrimmedRight(text.View()).size()); });
}

void RString::MakeUpper() {
  Edit([](RStringBuffer& text) {
    for (char& c : text.Bytes()) c = ToUpper(c);
  });
}

void RString::MakeLower() {
  if (utf8_) return Rewrite(LowerCasedUtf8);
  Edit([](RStringBuffer& text) {
    for (char& c : text.Bytes()) c = ToLower(c);
  });
}

void RString::MakeSentenceCase() {
  Edit([](RStringBuffer& text) { CapitaliseAfter(".", text.Bytes()); });
}

void RString::MakeTitleCase() {
  Edit([](RStringBuffer& text) { CapitaliseAfter(" \t\n\r", text.Bytes()); });
}

void RString::Reverse() {
  Edit([](RStringBuffer& text) { std::ranges::reverse(text.Bytes()); });
}

void RString::Replace(const char* find, const char* replacement, int max_count) {
  if (ViewOf(find).empty() || Find(find) == kNotFound) return;
  Rewrite(
      [&](std::string_view text) { return Replaced(text, find, ViewOf(replacement), max_count); });
}

void RString::UrlDecode() { Rewrite(UrlDecoded); }

void RString::Base64Encode() { Rewrite(Base64Encoded); }

void RString::Normalise(const NormaliseOptions& options) {
  Rewrite([&](std::string_view text) { return Normalised(text, options); });
}

void RString::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const ScopeExit end([&] { va_end(arguments); });
  const std::string output = StringVPrintf(format ? format : "", arguments);
  if (output.size() <= kMaxFormattedLength) Assign(output);
}

int RString::LoadFromFile(const char* path) {
  const std::optional<std::string> contents = ReadFileContents(AnsiToWide(ViewOf(path)));
  if (!contents) return kFileFailed;
  Append(*contents);
  return GetLength();
}

int RString::SaveToFile(const char* path) const {
  return SaveToFile(AnsiToWide(ViewOf(path)).c_str());
}

int RString::SaveToFile(const wchar_t* path) const {
  const RStringBuffer text = Share();
  if (!path || !ReplaceFileContents(path, text.View())) return kFileFailed;
  return static_cast<int>(text.View().size());
}

}  // namespace quorvanta
