#include "foundation/text/code_page.h"

#include <algorithm>

#include "foundation/system/win32.h"
#include "foundation/text/utf8.h"

namespace quorvanta {
namespace {

std::wstring Decode(UINT code_page, std::string_view bytes) {
  const int size = static_cast<int>(bytes.size());
  std::wstring wide(bytes.size(), L'\0');  // No code page makes more units than it reads bytes.
  wide.resize(MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), size));
  return wide;
}

std::string Encode(UINT code_page, std::wstring_view wide) {
  const auto convert = [&](char* out, size_t room) {
    return WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), out,
                               static_cast<int>(room), nullptr, nullptr);
  };
  std::string bytes(convert(nullptr, 0), '\0');
  convert(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::wstring WidenBytes(std::string_view bytes) {
  std::wstring wide(bytes.size(), L'\0');
  std::ranges::transform(bytes, wide.begin(), [](unsigned char byte) -> wchar_t { return byte; });
  return wide;
}

std::wstring AnsiToWide(std::string_view ansi) { return Decode(CP_ACP, ansi); }

std::string WideToAnsi(std::wstring_view wide) { return Encode(CP_ACP, wide); }

std::wstring Utf8ToWide(std::string_view utf8) { return Decode(CP_UTF8, utf8); }

std::string WideToUtf8(std::wstring_view wide) { return Encode(CP_UTF8, wide); }

std::wstring WidenUtf8OrBytes(std::string_view bytes) {
  std::wstring wide;
  while (!bytes.empty()) {
    const std::string_view good = WellFormedUtf8Prefix(bytes);
    bytes.remove_prefix(good.size());
    wide += good.empty() ? WidenBytes(TakeUtf8Sequence(bytes).bytes) : Utf8ToWide(good);
  }
  return wide;
}

std::string EnsureUtf8(std::string_view text) {
  return IsUtf8(text) ? std::string(text) : WideToUtf8(AnsiToWide(text));
}

}  // namespace quorvanta
