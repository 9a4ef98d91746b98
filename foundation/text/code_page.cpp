#include "foundation/text/code_page.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "foundation/system/win32.h"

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

bool IsUtf8(std::string_view bytes) {
  return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::wstring WidenUtf8OrBytes(std::string_view bytes) {
  if (IsUtf8(bytes)) return Utf8ToWide(bytes);
  std::wstring wide;
  while (!bytes.empty()) {
    // A lead byte begins with as many ones as its sequence has bytes.
    const size_t announced = std::countl_one(static_cast<uint8_t>(bytes.front()));
    const bool is_sequence = announced > 1 && IsUtf8(bytes.substr(0, announced));
    const std::string_view taken = bytes.substr(0, is_sequence ? announced : 1);
    wide += is_sequence ? Utf8ToWide(taken) : WidenBytes(taken);
    bytes.remove_prefix(taken.size());
  }
  return wide;
}

std::string EnsureUtf8(std::string_view text) {
  return IsUtf8(text) ? std::string(text) : WideToUtf8(AnsiToWide(text));
}

}  // namespace quorvanta
