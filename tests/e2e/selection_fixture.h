// A workbook over a sample shop, for the tests of data selections.
#pragma once

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/system/file.h"
#include "foundation/text/code_page.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/sample_shop.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {

using Rows = CellValue::Rows;

inline constexpr Milliseconds kRetryDelay{30'000};

inline Formula Selection(std::vector<std::string> arguments, CellAddress cell = {}) {
  return {L"QuorvantaDataSelection", std::move(arguments), std::move(cell)};
}

inline Formula Value(std::string selection, std::string field, std::string index = {},
                     std::string index_type = {}) {
  return {L"QuorvantaValue", {selection, field, index, index_type}};
}

inline Formula Bulk(std::string selection, std::string rows, std::string columns) {
  return {L"QuorvantaBulkValue", {selection, rows, columns}};
}

inline CellValue Description(int pid) { return WidenBytes(SampleDescription(pid)); }

// The two halves of a selection's text.
inline std::string LabelOf(const std::string& text) { return text.substr(0, text.rfind('|')); }
inline std::string KeyOf(const std::string& text) { return text.substr(text.rfind('|')); }

inline std::wstring ReferenceDataPath() { return DataFolder() + L"refdata_dataselection.json"; }

// `members` are those of "dsa".
inline void WriteDefinitions(const std::string& members) {
  ASSERT_TRUE(ReplaceFileContents(ReferenceDataPath(), R"({"dsa":{)" + members + "}}"));
}

class SelectionFixture : public testing::Test {
 protected:
  struct Case {
    Formula formula;
    CellValue expected;
  };

  explicit SelectionFixture(const DataServerOptions& options = {}) : server(options) {
    WriteProfile("main", {{server.Url(), options.user, options.password}});
  }

  // Opens the add-in at first use, so a test can write its files before.
  StandInExcel& Excel() { return excel_ ? *excel_ : excel_.emplace(); }

  CellValue Calculate(const Formula& formula) { return Excel().Calculate(formula); }
  std::string TextOf(const Formula& formula) { return Calculate(formula).AsArgument(); }

  // The text of a selection's cell once its load has ended.
  std::string Load(const Formula& selection) {
    EXPECT_TRUE(Eventually(
        [&] { return Calculate(Value(TextOf(selection), "ready", "", "meta")) == CellValue(1); }));
    return TextOf(selection);
  }

  // The same in a cell that no other selection has.
  std::string Load(const std::string& select) { return Load(Selection({select}, {++last_row_})); }

  // Calculates the formulas together.
  void ExpectAnswers(const std::vector<Case>& cases) {
    std::vector<Formula> formulas;
    for (const Case& each : cases) formulas.push_back(each.formula);
    const std::vector<CellValue> answers = Excel().Calculate(formulas);
    for (size_t i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(answers[i], cases[i].expected) << testing::PrintToString(formulas[i].arguments);
    }
  }

  std::vector<std::string> SentSql() {
    std::vector<std::string> texts;
    for (const RecordedRequest& request : server.Requests("select")) texts.push_back(request.sql);
    return texts;
  }

  DataServer server;
  WebClient web;

 private:
  std::optional<StandInExcel> excel_;
  int32_t last_row_ = 100;
};

}  // namespace quorvanta::test
