// The other process in tests of the cross-process lock. The named memory holds a lock word and a
// counter.
//
//   lock_rival NAME ROUNDS   raises the counter so many times, under the lock
//   lock_rival NAME hold     takes the lock and dies with it once the counter is raised

#include <atomic>
#include <string_view>

#include "foundation/sync/rs_lock_system2.h"
#include "foundation/system/shared_memory.h"
#include "foundation/text/code_page.h"
#include "foundation/text/number_text.h"
#include "tests/support/waiting.h"

using namespace quorvanta;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto memory = SharedMemory::Open(AnsiToWide(argv[1]), 2 * sizeof(uint64_t));
  if (!memory) return 1;
  const auto word = static_cast<uint64_t*>(memory->Data());
  const std::atomic_ref counter(word[1]);

  if (std::string_view(argv[2]) == "hold") {
    const RSLockSystem2 lock(word, RSLockSystem2::Take::Now);
    TerminateProcess(GetCurrentProcess(), test::Eventually([&] { return counter != 0; }));
  }
  for (int rounds = LeadingInt(argv[2]); rounds > 0; --rounds) {
    const RSLockSystem2 lock(word, RSLockSystem2::Take::Now);
    const uint64_t seen = counter;
    if (rounds % 50 == 0) Sleep(1);  // Lets a rival in, if the lock would.
    counter = seen + 1;
  }
}
