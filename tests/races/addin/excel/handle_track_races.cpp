// The handle map's shards, each with a lock and a count read without it, entered and left by calls
// on many threads at once.
#include "addin/excel/handle_track.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

#include "tests/races/races.h"

namespace quorvanta {
namespace {

constexpr int kThreads = 8;
constexpr int kHandlesEach = 100;

// Excel's handles are addresses, so these are too, of places that nothing else uses.
std::array<std::array<char, kHandlesEach>, kThreads> places;

AsyncHandle HandleAt(int thread, int index) {
  XLOPER12 argument{};
  argument.val.bigdata.hdata = &places[thread][index];
  argument.xltype = xltypeBigData;
  return AsyncHandle(argument);
}

// Each thread's handles are its own, but they share the shards with every other's.
TEST(HandleTrackRaces, EachCallsHandleGoesFromItsCallToItsRequestAndIsAnsweredOnce) {
  test::RunTogether(kThreads, [](int thread) {
    const int request = 0;
    const HandleOwner owner = &request;
    for (int round = 0; round < 20; ++round) {
      for (int index = 0; index < kHandlesEach; ++index) {
        const AsyncHandle handle = HandleAt(thread, index);
        ASSERT_FALSE(HandleTrack_Untie(handle));
        HandleTrack_Begin(handle);
        ASSERT_TRUE(HandleTrack_Claim(handle, owner));
        ASSERT_TRUE(HandleTrack_Is(handle, owner));
        ASSERT_EQ(HandleTrack_Owner(handle), owner);
      }
      for (int index = 0; index < kHandlesEach; ++index) {
        const AsyncHandle handle = HandleAt(thread, index);
        ASSERT_TRUE(HandleTrack_TakeToAnswer(handle, owner));
        ASSERT_FALSE(HandleTrack_TakeToAnswer(handle, owner));
      }
    }
  });
}

// A new call for a handle unties the request that had it while the request is about to answer:
// either the request answers, or it finds the handle there without an owner.
TEST(HandleTrackRaces, ARequestAnswersUnlessANewCallUntiedItsHandle) {
  std::atomic<int> answered = 0, untied = 0;
  test::RunTogether(2 * kThreads, [&](int thread) {
    const int worker = thread % kThreads;
    for (int round = 0; round < 20; ++round) {
      for (int index = 0; index < kHandlesEach; ++index) {
        const AsyncHandle handle = HandleAt(worker, index);
        if (thread >= kThreads) {
          HandleTrack_Untie(handle);
          continue;
        }
        const int request = 0;
        HandleTrack_Begin(handle);
        ASSERT_TRUE(HandleTrack_Claim(handle, &request));
        if (HandleTrack_TakeToAnswer(handle, &request)) {
          ++answered;
        } else {
          ASSERT_EQ(HandleTrack_Owner(handle), nullptr);
          ++untied;
        }
      }
    }
  });
  EXPECT_EQ(answered + untied, kThreads * 20 * kHandlesEach);
}

}  // namespace
}  // namespace quorvanta
