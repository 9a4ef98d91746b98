#include "protocol/diagnostics/small_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvanta {
namespace {

using namespace std::string_view_literals;

char* Allocate(size_t size) { return static_cast<char*>(ShmMem_I_MxAlloc(size)); }

TEST(SmallBlocks, ComeFromTheSmallestPoolThatHoldsThemAndGoBackToIt) {
  const std::pair<size_t, ptrdiff_t> sizes_and_spacing[] = {{20, 32}, {21, 72}, {244, 256}};
  for (const auto& [size, spacing] : sizes_and_spacing) {
    char* const first = Allocate(size);
    EXPECT_EQ(Allocate(size) - first, spacing);
    ShmMem_I_MxFree(first);
    EXPECT_EQ(Allocate(size), first);
  }
}

TEST(SmallBlocks, HaveAHeaderAndAGuard) {
  char* const small = Allocate(2);
  std::memcpy(small, "ab", 2);
  EXPECT_EQ(std::string_view(small - 8, 14),
            "\x0E\0\0\0\xAA\xAA\xAA\xAA"
            "abQQQQ"sv);

  char* const large = Allocate(245);
  EXPECT_EQ(std::string_view(large - 8, 8), "\x01\x01\0\0\xAA\xAA\xAA\xAA"sv);
  EXPECT_EQ(std::string_view(large, 249), std::string(249, 'Q'));
  ShmMem_I_MxFree(large);

  EXPECT_THROW(Allocate(SIZE_MAX - 4), std::bad_alloc);
}

TEST(SmallBlocks, ThreadsThatEmptyEveryPoolNeverShareABlock) {
  std::vector<std::jthread> threads;
  for (char mark = 'a'; mark < 'e'; ++mark) {
    threads.emplace_back([contents = std::string(20, mark)] {
      std::vector<char*> blocks(10'000);
      for (char*& block : blocks) contents.copy(block = Allocate(contents.size()), contents.size());
      for (char* block : blocks) {
        ASSERT_EQ(std::string_view(block, contents.size()), contents);
        ShmMem_I_MxFree(block);
      }
    });
  }
}

}  // namespace
}  // namespace quorvanta
