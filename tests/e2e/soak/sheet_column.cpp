#include "tests/e2e/soak/sheet_column.h"

#include "tests/e2e/pinboard_fixture.h"
#include "tests/e2e/selection_fixture.h"

namespace quorvanta::test {
namespace {

using std::to_string;

constexpr int kRows = 40;
constexpr int kMostRowsOfBlock = 10;
constexpr int kCalculationsPerChoice = 4;
constexpr size_t kServerOverrideArgument = 9;

std::string OverrideFor(std::optional<Shop> server) { return server ? kShopNames[*server] : ""; }

template <typename AnswerOfShop>
void Expect(Question& question, AnswerOfShop answer_of) {
  for (const Shop shop : question.shops) question.right_answers.push_back(answer_of(shop));
}

}  // namespace

std::vector<Question> SheetColumn::Calculate() {
  constexpr std::array kCells{&SheetColumn::AskPinboard, &SheetColumn::AskPinboard,
                              &SheetColumn::AskValue,    &SheetColumn::AskValue,
                              &SheetColumn::AskShortcut, &SheetColumn::AskBlock,
                              &SheetColumn::AskEdit};
  AskSelection();
  while (questions_.size() < kRows) (this->*kCells[Pick(0, kCells.size() - 1)])();
  return std::exchange(questions_, {});
}

void SheetColumn::AskSelection() {
  if (Pick(1, kCalculationsPerChoice) == 1) choice_ = {Pick(0, 1) == 1, PickServer()};
  Question& question = Ask(Selection({choice_.backwards ? "backwards" : "products", "", "",
                                      OverrideFor(choice_.server)}),
                           choice_.server);
  selection_text_ = question.call->Wait().AsArgument();

  const auto text_with = [this](const std::string& status) {
    const std::string description = choice_.backwards ? "Backwards" : "All Products";
    return WidenBytes(description + " (" + status + ") " + KeyOf(selection_text_));
  };
  const std::string all_rows = to_string(kProducts) + " rows";
  question.right_answers = {text_with("Fetching from server"), text_with("so far 100 rows"),
                            text_with("so far " + all_rows), text_with(all_rows)};
  question.failure = text_with("Fetch failed");
}

void SheetColumn::AskPinboard() {
  const int product = Pick(1, kProducts);
  const Field field = PickField();
  const int location = Pick(1, kFields.size() + 1) == 1 ? Pick(1, kLocations) : 0;
  const std::optional<Shop> server = PickServer();

  Formula formula = location ? Pinboard({"product.onhand", to_string(product), to_string(location)})
                             : Pinboard({PinboardOf(field), to_string(product)});
  formula.arguments.resize(kServerOverrideArgument);
  formula.arguments.push_back(OverrideFor(server));
  Expect(Ask(formula, server), [&](Shop shop) {
    return location ? OnHandOf(shop, location, product) : ValueOf(shop, field, product);
  });
}

void SheetColumn::AskValue() {
  const int index = Pick(1, kProducts);
  const Field field = PickField();
  const bool by_key = Pick(0, 1) == 1;
  Expect(
      AskOfSelection(Value(selection_text_, ColumnOf(field), to_string(index), by_key ? "id" : "")),
      [&](Shop shop) { return ValueOf(shop, field, by_key ? index : ProductOfRow(index)); });
}

void SheetColumn::AskShortcut() {
  const int product = Pick(1, kProducts);
  const Field field = PickField();
  Expect(Ask(Value("products", ColumnOf(field), to_string(product), "pid")),
         [&](Shop shop) { return ValueOf(shop, field, product); });
}

void SheetColumn::AskBlock() {
  const int rows = Pick(1, kMostRowsOfBlock);
  const Field field = PickField();
  Expect(AskOfSelection(Bulk(selection_text_, to_string(rows), "pid," + ColumnOf(field))),
         [&](Shop shop) {
           Rows block;
           for (int row = 1; row <= rows; ++row) {
             block.push_back({ProductOfRow(row), ValueOf(shop, field, ProductOfRow(row))});
           }
           return block;
         });
}

// It needs no server, so it never has an excuse.
void SheetColumn::AskEdit() {
  Question& question = Ask({L"QuorvantaDataSelectionEdit",
                            {"differences", "", "", "", "", selection_text_, "products"}});
  question.shops.clear();
  question.right_answers = {L"DEBUG. Fallout"};
}

// A cell has the same handle in every calculation, so a late answer would find a new call.
Question& SheetColumn::Ask(Formula formula, std::optional<Shop> server) {
  formula.cell = {.row = static_cast<int32_t>(questions_.size()) + 1, .column = number_};
  const Shop before = surroundings_.ActiveBefore();
  const auto call = excel_.Begin(formula, number_ * kRows + formula.cell.row);
  const std::set<Shop> shops =
      server ? std::set{*server} : std::set{before, surroundings_.ActiveAfter()};
  return questions_.emplace_back(std::move(formula), call, shops);
}

// A selection stays with the shop that it was made for, whichever is active by now.
Question& SheetColumn::AskOfSelection(Formula formula) {
  Question& question = Ask(std::move(formula));
  question.shops = questions_.front().shops;
  return question;
}

// Half of the calls are for the active server.
std::optional<Shop> SheetColumn::PickServer() {
  return Pick(0, 1) == 1 ? std::optional(kShops[Pick(0, kShops.size() - 1)]) : std::nullopt;
}

}  // namespace quorvanta::test
