// The copy into protocol buffers. Arguments that cannot be right are a fault in our own code: they
// leave a crash report (crash_report.h) instead of a wild copy. Any thread may call.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvanta {

inline constexpr int64_t kLongestGuardedCopy = 0x4B000000;

// Like memmove. False, with nothing copied, for a negative or excessive length or a null pointer.
// A length of 0 is always in order.
bool RSGuardedMemmove(void* destination, const void* source, int64_t length);

// The same test without the copy. `message` heads the report.
bool RSGuardedMemmove_Check(std::string_view message, const void* destination, const void* source,
                            int64_t length);

}  // namespace quorvanta
