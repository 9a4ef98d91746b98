#include "protocol/diagnostics/guarded_memmove.h"

#include <cstring>

#include "protocol/diagnostics/crash_report.h"

namespace quorvanta {

bool RSGuardedMemmove(void* destination, const void* source, int64_t length) {
  if (!RSGuardedMemmove_Check("", destination, source, length)) return false;
  if (length > 0) std::memmove(destination, source, static_cast<size_t>(length));
  return true;
}

bool RSGuardedMemmove_Check(std::string_view message, const void* destination, const void* source,
                            int64_t length) {
  constexpr int64_t kRoomUnknown = -2;
  if (length == 0) return true;
  if (length > 0 && length <= kLongestGuardedCopy && destination && source) return true;
  RSCrash_WritePreReport(message, destination, kRoomUnknown, source, length);
  return false;
}

}  // namespace quorvanta
