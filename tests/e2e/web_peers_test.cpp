#include <gmock/gmock.h>

#include <optional>

#include "foundation/system/slot_table.h"
#include "foundation/system/unique_handle.h"
#include "protocol/diagnostics/flow_error.h"
#include "tests/support/config_files.h"
#include "tests/support/raw_client.h"
#include "tests/support/stand_in_excel.h"
#include "tests/support/stand_in_tcp_table.h"
#include "tests/support/web_client.h"

namespace quorvanta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr DWORD kNoSuchProcess = 0x7FFFFFFC;
constexpr uint32_t kStrangerFlow = 0x41A285CC;

// A process that exists and does nothing, to be named as the owner of a connection.
class IdleProcess {
 public:
  IdleProcess() {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = std::wstring(system) + L"\\cmd.exe";
    STARTUPINFOW startup{.cb = sizeof startup};
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(command.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &started)) {
      throw std::runtime_error("cannot start an idle process");
    }
    process_.Reset(started.hProcess);
    CloseHandle(started.hThread);
    id_ = started.dwProcessId;
  }
  ~IdleProcess() { TerminateProcess(process_.Get(), 0); }

  DWORD Id() const { return id_; }

 private:
  KernelHandle process_;
  DWORD id_ = 0;
};

std::vector<uint32_t> flow_errors;

class WebPeers : public testing::Test {
 protected:
  WebPeers() {
    FlowErrorHook* const hook = [](uint32_t flow_id, auto...) { flow_errors.push_back(flow_id); };
    VekpIndex_Set(kFlowErrorHookSlot, reinterpret_cast<void*>(hook));
    WriteProfile("main", {{"first"}});
    StandInTcpTable::Installed().ActAsWindows();
    excel_.emplace();
  }
  ~WebPeers() override { StandInTcpTable::Installed().Restore(); }

  // What the server answers a request that would change a setting, or "" when it closes first.
  std::string AnswerToAChange(const std::string& key_line) const {
    const std::string body = R"({"addr":"server[0].node[0].user","value":"bob"})";
    RawClient client(web_.Port());
    client.Send("POST /setconfig HTTP/1.1\r\nContent-Type: application/json\r\n" + key_line +
                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return client.Finish();
  }

  std::string Servers() const { return ToJsonText(web_.Data("/excelconfig.json")["servers"]); }

  WebClient web_;
  std::optional<StandInExcel> excel_;
};

TEST_F(WebPeers, OnlyProgramsOfExcelsOwnUserAreServed) {
  const std::string key_line = web_.KeyLine();
  StandInTcpTable& table = StandInTcpTable::Installed();
  const IdleProcess other_users;
  table.RunAsOtherUser(other_users.Id());

  // On Windows a connection without an owner is nobody's.
  const std::optional<DWORD> strangers[] = {other_users.Id(), kNoSuchProcess, 0, std::nullopt};
  for (const std::optional<DWORD> stranger : strangers) {
    table.NameOwner(web_.Port(), stranger);
    EXPECT_EQ(AnswerToAChange(key_line), "") << stranger.value_or(0);
  }
  // Reported once, however often a stranger knocks.
  EXPECT_THAT(flow_errors, ElementsAre(kStrangerFlow));

  table.NameOwner(web_.Port(), GetCurrentProcessId());
  EXPECT_THAT(Servers(), Not(HasSubstr("bob")));
  EXPECT_THAT(AnswerToAChange(""), StartsWith("HTTP/1.1 403"));
  EXPECT_THAT(AnswerToAChange(key_line), StartsWith("HTTP/1.1 200"));
  EXPECT_THAT(Servers(), HasSubstr("bob"));
  EXPECT_THAT(flow_errors, ElementsAre(kStrangerFlow));
}

// Wine names no owner of any connection, so there the key alone decides, and the table is not read.
TEST(WebPeersUnderWine, AreLetInOnTheKeyAloneWithoutAReadingOfTheTable) {
  const StandInTcpTable& table = StandInTcpTable::Installed();
  WriteProfile("main", {{"first"}});
  const WebClient web;
  const StandInExcel excel;
  for (const bool with_key : {false, true}) {
    RawClient client(web.Port());
    client.Send("GET /excelconfig.json HTTP/1.1\r\n" + (with_key ? web.KeyLine() : "") + "\r\n");
    EXPECT_THAT(client.Finish(), StartsWith(with_key ? "HTTP/1.1 200" : "HTTP/1.1 403"));
  }
  EXPECT_EQ(table.Readings(), 0);
}

}  // namespace
}  // namespace quorvanta::test
