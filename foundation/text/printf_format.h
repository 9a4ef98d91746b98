// Marks a function whose arguments follow a printf format, so that the compiler checks each call.
#pragma once

// The places of the format and of the first value among the parameters, counted from 1; a member
// function's object counts as the first. Compilers that cannot check formats do without the mark.
#if defined(__GNUC__)
#define QUORVANTA_PRINTF_FORMAT(format_place, first_value_place) \
  [[gnu::format(gnu_printf, format_place, first_value_place)]]
#else
#define QUORVANTA_PRINTF_FORMAT(format_place, first_value_place)
#endif
