// What it takes to lower-case UTF-8. Each function stops at the first zero.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvanta {

size_t RSText_Length(const char* text);

// A lead byte is trusted to be followed by its sequence. One that is overlong, beyond Unicode or
// cut short by the end of the text is dropped.
std::u32string RSText_Utf8ToUtf32(std::string_view utf8);

// A value beyond Unicode is dropped; a surrogate is encoded like any other.
std::string RSText_Utf32ToUtf8(std::u32string_view code_points);

// Works in place and returns `text`, which may be null.
char32_t* RSText_ToLowerUtf32(char32_t* text);

}  // namespace quorvanta
