#pragma once

#include <cstdint>
#include <string_view>

namespace quorvanta {

// Every style but Fixed shows a date the way the locale does.
enum class DateStyle : uint32_t {
  Locale = 0,
  Fixed = 1,  // 05-Mar-2024 07:08:09
  Level4 = 4,
  Level5 = 5,
};

// How dates are shown in the text of a value.
struct FormatOptions {
  static constexpr uint32_t kUserDefaultLocale = 1024;

  uint32_t locale = kUserDefaultLocale;  // A Windows locale identifier.
  DateStyle date_style = DateStyle::Locale;
};

// Takes the date style whose number is the first character of `text`, if there is such a style.
constexpr void RSLevel_FromDigitText(FormatOptions& options, std::string_view text) {
  if (text.starts_with('1')) options.date_style = DateStyle::Fixed;
  if (text.starts_with('4')) options.date_style = DateStyle::Level4;
  if (text.starts_with('5')) options.date_style = DateStyle::Level5;
}

}  // namespace quorvanta
