#include "protocol/transport/query_exchange/deadline.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <tuple>

#include "foundation/system/clock.h"

namespace quorvanta {
namespace {

using namespace std::chrono_literals;

auto YearToSecond(const SYSTEMTIME& time) {
  return std::tuple(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

}  // namespace

SYSTEMTIME DeadlineAfter(const SYSTEMTIME& now, int32_t limit_ms) {
  const auto rounded =
      std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(limit_ms) + 500ms);
  const FileTimeTicks allowed = std::max(rounded, 1s);

  FILETIME start{};
  SystemTimeToFileTime(&now, &start);
  const auto end = std::bit_cast<FILETIME>(TicksOf(start) + allowed);
  SYSTEMTIME deadline{};
  FileTimeToSystemTime(&end, &deadline);
  return deadline;
}

bool HasPassed(const SYSTEMTIME& deadline) {
  const SYSTEMTIME now = UtcNow();
  return YearToSecond(now) > YearToSecond(deadline);
}

}  // namespace quorvanta
