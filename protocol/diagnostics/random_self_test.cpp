#include "protocol/diagnostics/random_self_test.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "foundation/system/random.h"
#include "foundation/text/string_printf.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

constexpr size_t kBits = 32;
constexpr FieldId kSubjectField = 122;
constexpr FieldId kFindingField = 123;

size_t DrawCountFor(uint32_t thoroughness) {
  constexpr uint32_t kUsual = 20;
  constexpr size_t kFewDraws = 4'000;
  constexpr size_t kUsualDraws = 20'000;
  constexpr size_t kManyDraws = 200'000;
  if (thoroughness == kUsual) return kUsualDraws;
  return thoroughness < kUsual ? kFewDraws : kManyDraws;
}

int64_t CountWithAll(std::span<const uint32_t> draws, uint32_t mask) {
  return std::ranges::count_if(draws, [mask](uint32_t draw) { return (draw & mask) == mask; });
}

// More than a tenth away from what chance would give.
bool IsSkewed(int64_t count, int64_t expected) {
  return std::abs(count - expected) > expected / 10;
}

std::string FindingFor(const RandomBitFaults& faults) {
  std::string text = "The random number generator is sub optimal.";
  if (faults.stuck > 0) text += StringPrintf(" %d bits are stuck on or off.", faults.stuck);
  if (faults.skewed > 0) text += StringPrintf(" %d bits are skewed.", faults.skewed);
  if (faults.skewed_pairs > 0) {
    text += StringPrintf(" %d double bits are skewed.", faults.skewed_pairs);
  }
  return text;
}

}  // namespace

RandomBitFaults FindRandomBitFaults(std::span<const uint32_t> draws) {
  const int64_t total = std::ssize(draws);
  RandomBitFaults faults;
  std::array<int64_t, kBits> times_set{};
  for (size_t bit = 0; bit < kBits; ++bit) {
    times_set[bit] = CountWithAll(draws, 1u << bit);
    if (times_set[bit] == 0 || times_set[bit] == total) ++faults.stuck;
    if (IsSkewed(times_set[bit], total / 2)) ++faults.skewed;

    for (size_t lower = 0; lower < bit; ++lower) {
      const int64_t both_set = CountWithAll(draws, 1u << bit | 1u << lower);
      const int64_t both_clear = total - times_set[bit] - times_set[lower] + both_set;
      if (IsSkewed(both_set, total / 4) || IsSkewed(both_clear, total / 4)) ++faults.skewed_pairs;
    }
  }
  return faults;
}

bool RSRandom_SelfTest(int mode, uint32_t flags, ZarnLibClient& client) {
  if (mode != kRandomSelfTestMode) return false;
  std::vector<uint32_t> draws(DrawCountFor(flags & kSelfTestThoroughness));
  std::ranges::generate(draws, [] { return static_cast<uint32_t>(RSRandom()); });

  RandomBitFaults faults = FindRandomBitFaults(draws);
  if (flags & kSelfTestForceFault) ++faults.stuck;
  if (faults == RandomBitFaults()) return false;

  ZarnLibClient report;
  report.BeginPacket(kDataSetVerb);
  report.AddString(kSubjectField, "Random Numbers");
  report.AddString(kFindingField, FindingFor(faults));
  client.AppendPacket(report);
  return true;
}

}  // namespace quorvanta
