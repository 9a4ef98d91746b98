// The result cache, looked up without a lock by calculation threads while workers file answers.
#include "addin/pinboard/pinboard_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/races/races.h"

namespace quorvanta {
namespace {

constexpr int kQueries = 2000;
constexpr int kWorkers = 3;

// Long enough to be kept on the heap; each worker answers with a text of its own.
std::wstring AnswerOf(int query, int worker) {
  return std::to_wstring(query) + std::wstring(40, static_cast<wchar_t>(L'a' + worker));
}

// Readers learn of an answer only from the cache, and read it while workers file more answers to
// the same queries, which the cache may keep or not.
TEST(PinboardCacheRaces, AnAnswerFoundWhileWorkersFileOthersIsOneOfThemWhole) {
  std::vector<std::string> parameters;
  for (int query = 0; query < kQueries; ++query) parameters.push_back(std::to_string(query));
  const auto query_of = [&](int query) {
    return PinboardQuery{"product.description", {parameters[query]}};
  };

  PinboardCache cache;
  test::RunTogether(kWorkers + 3, [&](int thread) {
    if (thread < kWorkers) {
      for (int query = 0; query < kQueries; ++query) {
        cache.Store(query_of(query), AnswerOf(query, thread));
        if (query % 8 == 0) cache.Store(query_of(query), static_cast<double>(query));
      }
      return;
    }
    for (int query = 0; query < kQueries; ++query) {
      ResultBlock found;
      while (!(found = cache.Find(query_of(query)))) std::this_thread::yield();
      if (TypeOf(*found) == xltypeNum) {
        ASSERT_EQ(found->val.num, query);
        continue;
      }
      const std::wstring_view text = TextOf(*found);
      ASSERT_TRUE(text == AnswerOf(query, 0) || text == AnswerOf(query, 1) ||
                  text == AnswerOf(query, 2))
          << query;
    }
  });
}

}  // namespace
}  // namespace quorvanta
