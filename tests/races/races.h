// What the race tests share. They run under ThreadSanitizer, which reports two accesses to one
// place, one of them a write, that nothing orders: a missing acquire shows even where x86 would
// hide it. So a test has only to make such accesses meet, and to learn of what it reads only
// through the structure under test, never through a flag of its own that would order the accesses
// for it.
#pragma once

#include <latch>
#include <thread>
#include <vector>

namespace quorvanta::test {

// Runs `body(0)` to `body(count - 1)`, each on a thread of its own, let go together, and waits for
// all.
template <typename Body>
void RunTogether(int count, Body body) {
  std::latch start(count);
  std::vector<std::jthread> threads;
  for (int index = 0; index < count; ++index) {
    threads.emplace_back([&start, &body, index] {
      start.arrive_and_wait();
      body(index);
    });
  }
}

}  // namespace quorvanta::test
