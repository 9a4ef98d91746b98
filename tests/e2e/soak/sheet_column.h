#pragma once

#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/soak/surroundings.h"
#include "tests/support/stand_in_excel.h"

namespace quorvanta::test {

// A call, and what its answer may be.
struct Question {
  Formula formula;
  std::shared_ptr<PendingCall> call;
  std::set<Shop> shops;  // Where it may have gone: two only while a switch was under way.
  std::vector<CellValue> right_answers;
  CellValue failure = kNullError;
};

// The cells that one calculation thread works through: a selection at the top, and below it calls
// of the other four functions, picked anew for every calculation. Belongs to one thread at a time.
class SheetColumn {
 public:
  SheetColumn(StandInExcel& excel, const Surroundings& surroundings, int32_t number)
      : excel_(excel), surroundings_(surroundings), number_(number), random_(number) {}

  // Makes the calls, and waits for none but the selection's.
  std::vector<Question> Calculate();

 private:
  // What the cell at the top asks for.
  struct Choice {
    bool backwards = false;  // Its first row is the last product.
    std::optional<Shop> server;
  };

  void AskSelection();
  void AskPinboard();
  void AskValue();
  void AskShortcut();
  void AskBlock();
  void AskEdit();

  // Calls the formula in the next cell. Without a `server` it is for the active shop.
  Question& Ask(Formula formula, std::optional<Shop> server = {});
  Question& AskOfSelection(Formula formula);

  int ProductOfRow(int row) const { return choice_.backwards ? kProducts + 1 - row : row; }
  int Pick(int first, int last) { return std::uniform_int_distribution(first, last)(random_); }
  Field PickField() { return kFields[Pick(0, kFields.size() - 1)]; }
  std::optional<Shop> PickServer();

  StandInExcel& excel_;
  const Surroundings& surroundings_;
  const int32_t number_;
  std::mt19937 random_;
  Choice choice_;
  std::string selection_text_;
  std::vector<Question> questions_;
};

}  // namespace quorvanta::test
