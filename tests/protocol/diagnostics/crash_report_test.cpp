#include "protocol/diagnostics/crash_report.h"

#include <gmock/gmock.h>

#include "foundation/system/file.h"
#include "foundation/system/slot_table.h"
#include "foundation/system/stream.h"
#include "foundation/text/string_printf.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/call_stack.h"
#include "protocol/diagnostics/debug_frame.h"
#include "protocol/diagnostics/guarded_memmove.h"
#include "tests/support/waiting.h"

namespace quorvanta {
namespace {

using testing::HasSubstr;

std::string ReadReport() {
  const std::wstring name = L"CrashPre_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  std::string report = ReadFileContents(name).value_or("no file");
  std::erase(report, '\r');
  return report;
}

TEST(GuardedMemmove, CopiesWhatIsPossibleWithoutAReport) {
  char text[] = "abcdef";
  EXPECT_TRUE(RSGuardedMemmove(text + 1, text, 4));
  EXPECT_STREQ(text, "aabcdf");
  EXPECT_TRUE(RSGuardedMemmove(nullptr, nullptr, 0));
  EXPECT_TRUE(RSGuardedMemmove_Check("", text, text, 0x4B000000));
  EXPECT_EQ(ReadReport(), "no file");
}

TEST(GuardedMemmove, RefusesTheImpossible) {
  char byte = 0;
  const std::tuple<char*, char*, int64_t> cases[] = {
      {nullptr, &byte, 1}, {&byte, nullptr, 1}, {&byte, &byte, -1}, {&byte, &byte, 0x4B000001}};
  // Side by side, because each report is followed by a pause.
  test::RunOnThreads(std::size(cases),
                     [&](int index) { EXPECT_FALSE(std::apply(RSGuardedMemmove, cases[index])); });
}

TEST(CrashReport, HoldsWhatCanBeToldEvenPastAFrameThatThrows) {
  RSDebugFrame broken("DBUG");
  broken.SetExtraWriter([](uint64_t, ZarnLibClient&, int) { throw std::bad_alloc(); }, 0);
  const RSDebugFrame frame("DBUG", "Working");
  EXPECT_FALSE(RSGuardedMemmove_Check("Attaching", reinterpret_cast<void*>(0xABC), nullptr, 10));

  const std::string report = ReadReport();
  EXPECT_THAT(report, testing::StartsWith(StringPrintf(
                          "*********************************\nAttaching\n\nPid=%lu Tid=%08lx\n"
                          "pTrg=0000000000000ABC TrgLen=-2 pSrc=0000000000000000 SrcLen=10\n"
                          "QeDebug FlowDataBase\n\n<DBUG",
                          GetCurrentProcessId(), GetCurrentThreadId())));
  EXPECT_THAT(report, HasSubstr("Working"));
  EXPECT_THAT(report, HasSubstr("\n#QeDebug FlowDataBase Exception\nSegGs="));
  EXPECT_THAT(report, HasSubstr("\n\n##Call Stack:\nAddress   Frame     Logical addr  Module\n"));
}

// The frame lines of a walk that begins in this program's code.
std::vector<std::string> WalkFrom(const void* frame) {
  CONTEXT context{};
  context.Rip = reinterpret_cast<uintptr_t>(&ReadReport);
  context.Rbp = reinterpret_cast<uintptr_t>(frame);
  RSCrash_WriteCallStack(OpenStream("walk", "wb").get(), context);

  std::istringstream text(ReadFileContents(L"walk").value());
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with('0')) lines.push_back(line);
  }
  return lines;
}

TEST(CrashReport, TheWalkFollowsPlausibleFramesAndTouchesNothingElse) {
  constexpr size_t kPage = 4096, kWords = kPage / sizeof(void*);
  const auto words =
      static_cast<const void**>(VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT, PAGE_READWRITE));
  DWORD protection = 0;
  ASSERT_TRUE(VirtualProtect(words + kWords, kPage, PAGE_NOACCESS, &protection));

  words[0] = words + 2;
  words[1] = words;  // A return address in no module.
  const void* const dead_ends[] = {nullptr, words, words + 2, words + kWords - 1, words + kWords};
  for (const void* const caller : dead_ends) {
    words[2] = caller;
    EXPECT_THAT(WalkFrom(words),
                testing::ElementsAre(testing::MatchesRegex(".*  0001:\\w+ .*protocol_tests.exe"),
                                     testing::EndsWith("  0000:00000000 UNKNOWN MODULE")));
  }
  EXPECT_EQ(WalkFrom(words + kWords - 1).size(), 1u);
  EXPECT_EQ(WalkFrom(reinterpret_cast<void*>(8)).size(), 1u);
  EXPECT_EQ(WalkFrom(nullptr).size(), 0u);
}

std::vector<std::string> NamesOnTheStack(int most_frames) {
  CONTEXT context{};
  RtlCaptureContext(&context);
  ZarnLibClient stack, frame;
  RSFlow_CaptureStack(context, stack, 0, most_frames);
  EXPECT_EQ(VerbOf(stack.GetTxBuffer()), "ARAY");

  std::vector<std::string> names;
  while (stack.AttachTxBuffer("STAC", names.size(), frame, Attach::Reference)) {
    names.push_back(frame.GetFieldText(115).value_or(""));
  }
  return names;
}

TEST(CallStack, NamesTheFramesFromTheInnermostOnAnyThread) {
  test::RunOnThreads(3, [](int) {
    EXPECT_THAT(NamesOnTheStack(1), testing::ElementsAre(HasSubstr("NamesOnTheStack")));
  });
  const std::vector<std::string> names = NamesOnTheStack(100);
  EXPECT_THAT(names, testing::Contains(HasSubstr("TestBody")));
  EXPECT_LT(names.size(), 100u);
  EXPECT_NE(VekpIndex_Get(kDebugHelpSemaphoreSlot), nullptr);
}

}  // namespace
}  // namespace quorvanta
