#include "protocol/diagnostics/flow_error.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <regex>

#include "foundation/system/file.h"
#include "foundation/text/string_printf.h"
#include "protocol/diagnostics/debug_frame.h"
#include "protocol/diagnostics/flow_record.h"
#include "protocol/diagnostics/flow_report.h"
#include "protocol/diagnostics/host_identity.h"
#include "tests/support/event_listener.h"
#include "tests/support/planted_files.h"
#include "tests/support/test_folders.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using Type = FlowErrorType;

constexpr wchar_t kServiceLog[] = L"FlowLog.txt";
constexpr wchar_t kFullLog[] = L"FLowLogAll.txt";

// With "TIME" for each time, and plain line ends.
std::string ReadLog(const wchar_t* name) {
  std::string log = ReadFileContents(name).value_or("no file");
  std::erase(log, '\r');
  return std::regex_replace(log, std::regex(R"(\d\d-\w\w\w-\d{4} \d\d:\d\d\.\d\d)"), "TIME");
}

// Publishes settings as the query-exchange service would.
template <typename... Flags>
QueryExchangeSettings& PublishSettings(Flags... flags) {
  static QueryExchangeSettings settings;
  static QueryExchangeArea area;
  settings.flags = (static_cast<uint32_t>(flags) | ...);
  area.settings = &settings;
  VekpIndex_Set(kQueryExchangeSlot, &area);
  RSFlow_ErrorPlain(1);  // The log looks for settings after a first report.
  return settings;
}

TEST(FlowError, IsCountedByKeyAndKeepsItsFirstUsableText) {
  RSFlow_Error(7, 5, Type::Windows, std::string(4000, 'x'));
  RSFlow_Error(7, 5, Type::Windows, "a \"b\"\r\nc");
  test::RunOnThreads(4, [](int thread) {
    for (int round = 0; round < 50; ++round) {
      RSFlow_Error(7, 5, Type::Windows, "later");
      RSFlow_Error(7, thread + 1, Type::AnyCode);
    }
  });
  EXPECT_EQ(RSFlow_FindRecord(7, 5, Type::Windows).count, 202);
  EXPECT_EQ(RSFlow_FindRecord(7, 5, Type::Windows).text, "a .b...c");
  EXPECT_EQ(RSFlow_FindRecord(7, 6, Type::Windows).count, 0);
  EXPECT_EQ(RSFlow_FindRecord(7, 0, Type::AnyCode).count, 200);
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST(FlowError, LeavesTheReportersErrorCodesAlone) {
  errno = ERANGE;
  SetLastError(ERROR_DISK_FULL);
  EXPECT_EQ(RSFlow_ErrorPlain(1), ERROR_DISK_FULL);  // This one fails to open the full log.
  EXPECT_EQ(RSFlow_ErrorGle(2), ERROR_DISK_FULL);
  EXPECT_EQ(RSFlow_ErrorErrno(3), ERANGE);
  EXPECT_EQ(RSFlow_FindRecord(2, ERROR_DISK_FULL, Type::Windows).count, 1);
  EXPECT_EQ(RSFlow_FindRecord(3, ERANGE, Type::Errno).count, 1);
}

TEST(FlowError, AHookTakesOverAllReporting) {
  static std::vector<std::string> heard;
  FlowErrorHook* const hook = [](uint32_t id, int32_t code, Type type, const char* text) {
    heard.push_back(
        StringPrintf("%u %d %d %s", id, code, static_cast<int>(type), text ? text : "none"));
  };
  VekpIndex_Set(kFlowErrorHookSlot, reinterpret_cast<void*>(hook));
  WSASetLastError(WSAECONNRESET);
  EXPECT_EQ(RSFlow_ErrorWsa(8), WSAECONNRESET);
  RSFlow_Error(9, 404, Type::Http, std::string_view("lost and more", 4));
  EXPECT_THAT(heard, ElementsAre("8 10054 1 none", "9 404 64 lost"));
  EXPECT_EQ(RSFlow_FindRecord(9, 404, Type::Http).count, 0);
}

TEST(FlowError, ExplainsItsCode) {
  const std::tuple<int32_t, Type, const char*> cases[] = {
      {204, Type::Http, "HTTP OK response 204"},
      {404, Type::Http, "HTTP response 404"},
      {19, Type::Sqlite, "SQLITE_CONSTRAINT Abort due to constraint violation"},
      {50, Type::Sqlite, "SQLITE other error 50"},
      {2, Type::Errno, ""},
      {0, Type::Windows, ""}};
  for (const auto& [code, type, message] : cases) EXPECT_EQ(FlowMessage(code, type, ""), message);
  EXPECT_THAT(FlowMessage(ERROR_ACCESS_DENIED, Type::Windows, ""), HasSubstr("denied"));
  EXPECT_NE(FlowMessage(ERROR_BAD_EXE_FORMAT, Type::Windows, ""), "");  // Has a "%1".
}

TEST(FullLog, IsNoticedAtEveryEleventhReport) {
  RSFlow_ErrorPlain(1);
  ASSERT_TRUE(ReplaceFileContents(kFullLog, "mine"));
  for (int report = 2; report <= 11; ++report) RSFlow_ErrorPlain(report);
  RSFlow_Error(12, 503, Type::Http);
  const RSDebugFrame frame("DBUG", "Working");
  RSFlow_Error(4'000'000'000, -1, Type::None, "say \"so\"");

  const DWORD thread = GetCurrentThreadId();
  EXPECT_THAT(
      ReadLog(kFullLog),
      StartsWith(StringPrintf("mine\n\nTIME,%lu,12,E,503,64\nHTTP response 503\n"
                              "\n\nTIME,%lu,4000000000,E,-1,2,\"say .so.\"\nsay \"so\"\n<DBUG",
                              thread, thread)));
  EXPECT_THAT(ReadLog(kFullLog), HasSubstr("Working"));
}

TEST(FullLog, LosesNoEntryToRivalThreads) {
  ASSERT_TRUE(ReplaceFileContents(kFullLog, ""));
  test::RunOnThreads(4, [](int) {
    for (int round = 0; round < 50; ++round) RSFlow_ErrorPlain(5);
  });
  EXPECT_EQ(std::ranges::count(ReadFileContents(kFullLog).value(), '\n'), 3 * 200);
}

TEST(ServiceLog, StartsAgainWhenTooLargeAndShowsWhatTheSettingsAsk) {
  QueryExchangeSettings& settings = PublishSettings(ServiceFlag::LogAndClose);
  ASSERT_TRUE(ReplaceFileContents(kServiceLog, "old"));
  std::filesystem::resize_file(kServiceLog, 52'428'801);
  const RSDebugFrame frame("DBUG", "Working");
  RSFlow_Error(2, 5, Type::Windows);
  RSFlow_Error(3, 6, Type::Sqlite, "why");

  ASSERT_LT(std::filesystem::file_size(kServiceLog), 1000u);
  const std::string start =
      StringPrintf("\n\nTIME,Pid=%lu,Tid=%lu,", GetCurrentProcessId(), GetCurrentThreadId());
  EXPECT_EQ(ReadLog(kServiceLog),
            start + "Flow=2,E,Gle=5,errType=0\n" + start + "Flow=3,E,Gle=6,errType=32,\"why\"\n");
  EXPECT_TRUE(DeleteFileW(kServiceLog));

  settings.flags = 2 | 64 | 128;  // Kept open, with frames and call stack.
  RSFlow_ErrorPlain(4);
  std::fflush(nullptr);
  EXPECT_THAT(ReadLog(kServiceLog), testing::AllOf(HasSubstr("Working"), HasSubstr("STAC")));
  EXPECT_FALSE(DeleteFileW(kServiceLog));
}

class FlowEvent : public testing::Test {
 protected:
  static void InstallSender(test::EventListener* listener) {
    VekpIndex_Set(test::kEventListenerSlot, reinterpret_cast<void*>(listener));
    std::filesystem::copy_file(test::ProgramFolder() + L"event_sender.dll",
                               test::AddedLibraryFolder() + L"pelvane.dll");
  }

  // Its first report finds no sender.
  QueryExchangeSettings& settings_ = PublishSettings(ServiceFlag::SendEvents);
};

TEST_F(FlowEvent, DescribesTheReportAndItsFrames) {
  static ZarnLibClient event;
  settings_.service_id = {0, 0, 0, 1};
  InstallSender([](ByteSpan packet, int source, ByteSpan service_id) {
    event.AttachTxBuffer(packet, Attach::Copy);
    EXPECT_TRUE(source == 261 && service_id[3] == 1);
  });
  const RSDebugFrame frame("DBUG");
  RSFlow_Error(77, 500, Type::Http);

  EXPECT_EQ(VerbOf(event.GetTxBuffer()), "TUEV");
  const std::pair<FieldId, int32_t> numbers[] = {{100, 1001},
                                                 {102, 36},
                                                 {103, 604800},
                                                 {300, 17},
                                                 {301, 261},
                                                 {369, 77},
                                                 {370, 500},
                                                 {371, 64},
                                                 {304, GetCurrentProcessId()},
                                                 {308, GetCurrentThreadId()}};
  for (const auto& [id, number] : numbers) EXPECT_EQ(event.GetFieldLong(id), number) << id;
  EXPECT_EQ(event.GetFieldText(113), RSGeneral_HostKey());
  EXPECT_EQ(event.GetFieldText(350), "HTTP response 500");
  ZarnLibClient embedded;
  EXPECT_TRUE(event.HasField(107) && event.AttachTxBuffer("DBUG", 0, embedded, Attach::Reference));
}

TEST_F(FlowEvent, GoesThroughASenderWhereLibrariesBelongNeverOneInTheCurrentFolder) {
  static int events = 0;
  test::PlantInCurrentFolder({L"pelvane.dll"});
  InstallSender([](ByteSpan, int, ByteSpan) { ++events; });
  RSFlow_ErrorPlain(5);
  EXPECT_EQ(events, 1);
  EXPECT_THAT(test::PlantedFilesUsed(), testing::IsEmpty());
}

TEST_F(FlowEvent, GoesOutOncePerFlowIdAndNeverFromInsideTheSender) {
  static std::vector<int32_t> announced;
  InstallSender([](ByteSpan packet, int, ByteSpan) {
    ZarnLibClient event;
    event.AttachTxBuffer(packet, Attach::Reference);
    announced.push_back(event.GetFieldInt(369));
    RSFlow_ErrorPlain(99);
  });
  for (const uint32_t flow_id : {1, 20, 20, 30}) RSFlow_ErrorPlain(flow_id);
  settings_.flags = 0;
  RSFlow_ErrorPlain(40);
  EXPECT_THAT(announced, ElementsAre(20, 30));
}

}  // namespace
}  // namespace quorvanta
