// Tests that damage good input at random, round after round. A run is always the same unless the
// environment says otherwise:
//
//   MUTATION_SEED=7 MUTATION_FACTOR=20 ./dev test -R /Damaged --timeout 3600
//
// takes other damage, and twenty times the rounds.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/json.h"

namespace quorvanta::test {

// The chance of one round. Belongs to one thread.
class Mutator {
 public:
  Mutator(uint32_t seed, int round);

  int Round() const { return round_; }

  // From 0 to `count` - 1.
  size_t Below(size_t count) { return engine_() % count; }
  bool OneIn(size_t count) { return Below(count) == 0; }

  template <typename List>
  const auto& OneOf(const List& list) {
    return list[Below(std::size(list))];
  }

  // With a few bytes, words or numbers changed, or pieces dropped, added, moved or repeated.
  std::string Damage(std::string_view sample);

  // The same, or still JSON but with a few values damaged or of a kind that nobody expects.
  std::string DamageJson(std::string_view sample);

  // All that those two have given, for the report of a failure.
  const std::vector<std::string>& Given() const { return given_; }

 private:
  std::string Damaged(std::string bytes);
  void DamageOnce(std::string& bytes);
  void DamageOneValue(JsonDocument& document);

  const int round_;
  std::mt19937 engine_;
  std::vector<std::string> given_;
};

// Stops at the first round that fails, and shows its damage. A round also fails by an exception:
// one that it lets out, or one that the add-in catches on any thread.
void RunMutationRounds(int usual_rounds, const std::function<void(Mutator&)>& run_round);

// True for a JSON text in well-formed UTF-8.
bool IsUtf8Json(std::string_view text);

}  // namespace quorvanta::test
