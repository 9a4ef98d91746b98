#include <gtest/gtest.h>

#include "foundation/system/file.h"
#include "foundation/system/scope_exit.h"
#include "foundation/system/unique_handle.h"
#include "tests/support/config_files.h"
#include "tests/support/data_server.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta::test {
namespace {

// Shorter than any network time-out, so a host that waits for a request cannot pass.
constexpr Milliseconds kPromptly{15'000};

KernelHandle StartProgram(const std::wstring& path) {
  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION started{};
  CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                 &started);
  const KernelHandle thread(started.hThread);
  return KernelHandle(started.hProcess);
}

TEST(CleanExit, TheHostEndsPromptlyWithRequestsInFlight) {
  DataServer server;
  server.Hold();
  WriteProfile("main", {{server.Url()}});
  WriteSettings(R"({"webserverautostart":1})");

  const KernelHandle host = StartProgram(ProgramFolder() + L"leaving_host.exe");
  ASSERT_TRUE(host);
  const ScopeExit end_host([&] { TerminateProcess(host.Get(), EXIT_FAILURE); });

  // Four pinboard workers, the product loader and the selection's loader.
  ASSERT_TRUE(Eventually([&] {
    return server.RequestCount("/OpenApi/Pinboard") == 4 && server.RequestCount("select") >= 2;
  }));
  ASSERT_TRUE(ReplaceFileContents(ScratchFolder() + L"leave", ""));

  ASSERT_EQ(WaitForSingleObject(host.Get(), ToTimeout(kPromptly)), WAIT_OBJECT_0);
  DWORD exit_code = EXIT_FAILURE;
  GetExitCodeProcess(host.Get(), &exit_code);
  EXPECT_EQ(exit_code, DWORD{EXIT_SUCCESS});
}

}  // namespace
}  // namespace quorvanta::test
