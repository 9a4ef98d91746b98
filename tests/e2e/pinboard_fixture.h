#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {

inline constexpr std::string_view kPinboardRoute = "/OpenApi/Pinboard";

inline Formula Pinboard(std::vector<std::string> arguments, CellAddress cell = {}) {
  return {L"Pinboard", std::move(arguments), std::move(cell)};
}

// The built add-in with a data server. Every test must leave nothing behind in the add-in.
class PinboardFixture : public testing::Test {
 protected:
  explicit PinboardFixture(const DataServerOptions& options = {}) : server_(options) {}

  // Opens the add-in with the profile "main".
  void Open() { Open({{server_.Url()}}); }
  void Open(const std::vector<TestNode>& nodes) {
    WriteProfile("main", nodes);
    excel_.emplace();
  }

  CellValue Ask(std::vector<std::string> arguments) {
    return excel_->Calculate(Pinboard(std::move(arguments)));
  }

  int64_t Counter(const std::string& pinboard, const std::string& counter) const {
    return web_.Statistic("pinboards/" + pinboard + "/" + counter);
  }

  [[nodiscard]] bool BecomesIdle() const {
    return Eventually([this] { return web_.HasNothingInFlight(); });
  }

  void TearDown() override {
    if (excel_) {
      EXPECT_TRUE(BecomesIdle()) << ToJsonText(web_.Data("/excelstats.json")).substr(0, 2000);
    }
  }

  DataServer server_;
  WebClient web_;
  std::optional<StandInExcel> excel_;
};

}  // namespace quorvanta::test
