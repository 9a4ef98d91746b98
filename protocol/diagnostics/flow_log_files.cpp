#include <io.h>

#include <atomic>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/random.h"
#include "foundation/system/stream.h"
#include "foundation/text/string_printf.h"
#include "foundation/time/rdate_time.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/call_stack.h"
#include "protocol/diagnostics/debug_frame.h"
#include "protocol/diagnostics/flow_report.h"

namespace quorvanta {
namespace {

constexpr char kServiceLogName[] = "FlowLog.txt";
constexpr char kFullLogName[] = "FLowLogAll.txt";

constexpr int64_t kLargestServiceLog = 50 * 1024 * 1024;
constexpr int kReportsPerFlush = 12;
constexpr int kReportsBetweenProbes = 10;
constexpr int kMostStackFrames = 100;

// An entry's first line: the time, the given columns, and the text if there is one.
std::string Headline(const FlowReport& report, const std::string& columns) {
  const RString now = RDateTime(RDateTime::Mode::Now).Format();
  std::string line = StringPrintf("\n\n%s,%s", now.c_str(), columns.c_str());
  if (!report.first_text.empty()) line += ",\"" + report.first_text + "\"";
  return line + "\n";
}

std::string DebugFramesText() {
  std::string text;
  ForEachDebugFramePacket(kMostReportedFrames,
                          [&text](const ZarnLibClient& frame) { text += frame.ToXml() + "\n"; });
  return text;
}

std::string CallStackText() {
  CONTEXT context{};
  RtlCaptureContext(&context);
  ZarnLibClient stack;
  RSFlow_CaptureStack(context, stack, 0, kMostStackFrames);
  return "\n" + stack.ToJson();
}

std::string ServiceLogEntry(const FlowReport& report, const QueryExchangeSettings& settings) {
  std::string entry =
      Headline(report, StringPrintf("Pid=%lu,Tid=%lu,Flow=%u,E,Gle=%d,errType=%d",
                                    GetCurrentProcessId(), GetCurrentThreadId(), report.flow_id,
                                    report.code, static_cast<int>(report.type)));
  if (settings.Has(ServiceFlag::LogDebugFrames)) entry += DebugFramesText();
  if (settings.Has(ServiceFlag::LogCallStack)) entry += CallStackText();
  return entry;
}

std::string FullLogEntry(const FlowReport& report) {
  std::string entry =
      Headline(report, StringPrintf("%lu,%u,E,%d,%d", GetCurrentThreadId(), report.flow_id,
                                    report.code, static_cast<int>(report.type)));
  if (!report.message.empty()) entry += report.message + "\n";
  return entry + DebugFramesText();
}

// A log that has grown too large starts again.
Stream OpenServiceLog() {
  if (const Stream existing = OpenStream(kServiceLogName, "r+b")) {
    const int descriptor = _fileno(existing.get());
    if (_filelengthi64(descriptor) > kLargestServiceLog) _chsize(descriptor, 0);
  }
  return OpenStream(kServiceLogName, "at");
}

}  // namespace

void AppendToServiceLog(const FlowReport& report, const QueryExchangeSettings& settings) {
  static constinit SlimLock lock;
  static Immortal<Stream> kept_open;

  const bool keep_open = settings.Has(ServiceFlag::LogAndKeepOpen);
  if (!keep_open && !settings.Has(ServiceFlag::LogAndClose)) return;
  const ExclusiveLock held(lock, kTryOnly);
  if (!held) return;

  Stream log = *kept_open ? std::move(*kept_open) : OpenServiceLog();
  if (!log) return;
  WriteText(log.get(), ServiceLogEntry(report, settings));
  if (!keep_open) return;
  if (RSRandomInRange(0, 1, kReportsPerFlush) == 1) std::fflush(log.get());
  *kept_open = std::move(log);
}

void AppendToFullLog(const FlowReport& report) {
  static constinit SlimLock lock;
  static constinit std::atomic<int> reports_until_probe = 0;

  if (reports_until_probe > 0) {
    --reports_until_probe;
    return;
  }
  const Stream log = OpenStream(kFullLogName, "r+");
  if (!log) {
    reports_until_probe = kReportsBetweenProbes;
    return;
  }
  const std::string entry = FullLogEntry(report);

  // Two threads that found the same end of the file would write over each other.
  const ExclusiveLock held(lock);
  _fseeki64(log.get(), 0, SEEK_END);
  WriteText(log.get(), entry);
  std::fflush(log.get());
}

}  // namespace quorvanta
