#include <gtest/gtest.h>

#include "foundation/system/file.h"
#include "tests/support/child_program.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

// Shorter than any network time-out, so a host that waits for a request cannot pass.
constexpr Milliseconds kPromptly{15'000};

TEST(CleanExit, TheHostEndsPromptlyWithRequestsInFlight) {
  DataServer server;
  server.Hold();
  WriteProfile("main", {{server.Url()}});
  WriteSettings(R"({"webserverautostart":1})");

  const ChildProgram host(L"leaving_host.exe");

  // Four pinboard workers, the product loader and the selection's loader.
  ASSERT_TRUE(Eventually([&] {
    return server.RequestCount("/OpenApi/Pinboard") == 4 && server.RequestCount("select") >= 2;
  }));
  ASSERT_TRUE(ReplaceFileContents(ScratchFolder() + L"leave", ""));

  EXPECT_EQ(host.WaitForExit(kPromptly), DWORD{EXIT_SUCCESS});
}

}  // namespace
}  // namespace quorvanta::test
