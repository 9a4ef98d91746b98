#pragma once

#include <cstdarg>
#include <string>

namespace quorvanta {

// What printf would print, however long.
[[gnu::format(gnu_printf, 1, 2)]] std::string StringPrintf(const char* format, ...);
std::string StringVPrintf(const char* format, va_list arguments);

// A pointer or handle as the 16 upper-case hexadecimal digits that keys and statistics show.
std::string PointerText(const void* pointer);

}  // namespace quorvanta
