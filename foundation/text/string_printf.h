#pragma once

#include <cstdarg>
#include <string>

#include "foundation/text/printf_format.h"

namespace quorvanta {

// What printf would print, however long.
QUORVANTA_PRINTF_FORMAT(1, 2) std::string StringPrintf(const char* format, ...);
std::string StringVPrintf(const char* format, va_list arguments);

// A pointer or handle as the 16 upper-case hexadecimal digits that keys and statistics show.
std::string PointerText(const void* pointer);

}  // namespace quorvanta
