// Between byte texts and UTF-16. Cells hand us ANSI texts; JSON and the pages speak UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quorvanta {

// Each byte becomes the code unit of the same value, as in the C runtime's default locale.
std::wstring WidenBytes(std::string_view bytes);

std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

// What is not well formed becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// Decodes each well-formed UTF-8 sequence, and widens every other byte as WidenBytes does.
std::wstring WidenUtf8OrBytes(std::string_view bytes);

// Well-formed UTF-8 stays as it is; any other text is taken to be ANSI.
std::string EnsureUtf8(std::string_view text);

}  // namespace quorvanta
