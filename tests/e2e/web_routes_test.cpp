#include <gmock/gmock.h>

#include "tests/support/config_files.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

TEST(WebRoutes, Smoke) {
  WriteProfile("main", {{"localhost:81", "u", "secret"}});
  WebClient web;
  StandInExcel excel;
  EXPECT_EQ(web.SetConfig("server[0].node[0].pass", "other"), 200);
  EXPECT_THAT(web.Get("/excelconfig.json").body, testing::HasSubstr("o...r"));
  EXPECT_EQ(web.Statistic("callcount_pinboard"), 0);
  EXPECT_TRUE(web.Errors().empty());
  EXPECT_EQ(web.Get("/rr/QuorvantaExcelLog.htm").status, 200);
}

}  // namespace
}  // namespace quorvanta::test
