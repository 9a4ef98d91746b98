// Races planted on purpose, each the fault that the race tests look for, in the shape that the
// lock-free structures have: the run must report them, or the sanitizer is not watching.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/races/races.h"

namespace quorvanta {
namespace {

// An entry made and published as the growing map publishes its nodes, but with the pointer stored
// and loaded relaxed: on x86 the reader sees the text whole all the same.
TEST(PlantedRace, MissingAcquire) {
  std::atomic<std::string*> published = nullptr;
  test::RunTogether(2, [&](int thread) {
    if (thread == 0) {
      published.store(new std::string(100, 'x'), std::memory_order_relaxed);
      return;
    }
    std::string* found = nullptr;
    while (!(found = published.load(std::memory_order_relaxed))) std::this_thread::yield();
    EXPECT_EQ(found->size(), 100u);
  });
  delete published.load();
}

// A counter of the stripes' kind raised with a plain write by threads that share its stripe.
TEST(PlantedRace, PlainWrite) {
  struct alignas(64) Stripe {
    uint32_t value = 0;
  } stripe;
  test::RunTogether(2, [&](int) {
    for (int raise = 0; raise < 1000; ++raise) ++stripe.value;
  });
  EXPECT_GT(stripe.value, 0u);
}

}  // namespace
}  // namespace quorvanta
