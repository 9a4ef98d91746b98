#pragma once

#include "tests/e2e/selection_fixture.h"
#include "tests/support/mutator.h"

namespace quorvanta::test {

// A call that gets no answer fails its round by an exception, and one that gets two or a malformed
// one is a fault to the stand-in Excel.
class DamagedInputFixture : public SelectionFixture {
 protected:
  void Run(int usual_rounds, const std::function<void(Mutator&)>& run_round) {
    Excel();
    RunMutationRounds(usual_rounds, run_round);

    // Whatever the add-in has kept of the damage shows here.
    for (const char* route : {"/excelconfig.json", "/excelstats.json", "/excelerrors.json"}) {
      EXPECT_PRED1(IsUtf8Json, web.Get(route).body);
    }
    for (const char* counter : {"requesthandlecount", "activepinboardcount", "oper12inuse"}) {
      EXPECT_TRUE(Eventually([&] { return web.Statistic(counter) == 0; })) << counter;
    }
  }

  // A new selection in the same cell, with calls of every kind. Gives its label once it has loaded.
  std::string UseSelection(const std::string& select, const Mutator& mutator) {
    const Formula cell = Selection({select, std::to_string(mutator.Round())});
    const std::string text = TextOf(cell);
    Excel().Calculate(std::vector{Value(text, "description", "2"), Value(text, "price", "1", "id"),
                                  Bulk(text, "", "pid,description,price")});
    return LabelOf(TextOf(cell));
  }
};

}  // namespace quorvanta::test
