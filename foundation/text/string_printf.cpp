#include "foundation/text/string_printf.h"

#include <cstdint>
#include <cstdio>

#include "foundation/system/scope_exit.h"

namespace quorvanta {

std::string StringPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const ScopeExit end([&] { va_end(arguments); });
  return StringVPrintf(format, arguments);
}

std::string StringVPrintf(const char* format, va_list arguments) {
  char on_stack[2048 + 1];
  va_list first_pass;
  va_copy(first_pass, arguments);
  const int printed = std::vsnprintf(on_stack, sizeof on_stack, format, first_pass);
  va_end(first_pass);
  if (printed < 0) return {};

  const auto length = static_cast<size_t>(printed);
  if (length < sizeof on_stack) return std::string(on_stack, length);
  std::string large(length, '\0');
  std::vsnprintf(large.data(), length + 1, format, arguments);
  return large;
}

std::string PointerText(const void* pointer) {
  return StringPrintf("%016llX", reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace quorvanta
