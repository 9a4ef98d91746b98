#include "foundation/system/random.h"

#include <intrin.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>

#include "foundation/system/win32.h"

namespace quorvanta {
namespace {

// The C library keeps a generator for each thread, and all of them start from the same seed.
void SeedThisThread() {
  thread_local bool seeded = false;
  if (std::exchange(seeded, true)) return;
  std::srand(GetCurrentThreadId() ^ static_cast<uint32_t>(std::time(nullptr)));
}

// One draw has only 15 bits, so four are laid over each other.
uint32_t GeneratorBits() {
  SeedThisThread();
  uint32_t bits = 0;
  for (const int shift : {24, 16, 8, 0}) bits ^= static_cast<uint32_t>(std::rand()) << shift;
  return bits ^ GetCurrentProcessId() << 16;
}

// The low word of the performance counter, once it has moved on from the last one used.
std::optional<uint32_t> FreshCounterWord() {
  static constinit std::atomic<uint32_t> last_word = 0;
  LARGE_INTEGER counter{};
  do {
    if (!QueryPerformanceCounter(&counter) || counter.QuadPart == 0) return std::nullopt;
  } while (last_word.exchange(counter.LowPart) == counter.LowPart);
  return counter.LowPart;
}

}  // namespace

int32_t RSRandom(uint32_t flags) {
  const auto time_stamp = static_cast<uint32_t>(flags & kRandomWithoutTimeStamp ? 0 : __rdtsc());
  if (!(flags & kRandomWithoutPerformanceCounter)) {
    if (const std::optional<uint32_t> counter = FreshCounterWord()) {
      return static_cast<int32_t>(GeneratorBits() ^ *counter ^ time_stamp);
    }
  }
  if (flags & kRandomTimeStampOnly) return static_cast<int32_t>(time_stamp);
  return static_cast<int32_t>(GeneratorBits() ^ GetCurrentThreadId());
}

int32_t RSRandomInRange(uint32_t flags, int32_t low, int32_t high) {
  if (low >= high) return 0;
  const int64_t span = int64_t{high} - low + 1;
  return static_cast<int32_t>(low + static_cast<uint32_t>(RSRandom(flags)) % span);
}

}  // namespace quorvanta
