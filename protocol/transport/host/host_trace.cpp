#include "protocol/transport/host/host_trace.h"

#include "foundation/system/clock.h"
#include "foundation/text/string_printf.h"
#include "protocol/packet/packet_text.h"

namespace quorvanta {
namespace {

constexpr char kTraceFileName[] = "zarnclienttrace.txt";

// A caller's own login may stand behind a greeting or inside another packet. A request that is sent
// again is scrambled, and beside its plain form would give the key away.
bool MayHoldSecret(ByteSpan bytes) {
  return VerbOf(bytes) == kScrambledVerb ||
         AsText(bytes).find(kLoginVerb) != std::string_view::npos;
}

}  // namespace

void HostTrace::Open() {
  const ExclusiveLock lock(lock_);
  if (!file_) file_ = OpenStream(kTraceFileName, "w+");
}

void HostTrace::Write(std::string_view text) {
  const ExclusiveLock lock(lock_);
  if (!file_) return;
  WriteText(file_.get(), text);
  std::fflush(file_.get());
}

void HostTrace::Dump(std::string_view heading, ByteSpan bytes) {
  const ExclusiveLock lock(lock_);
  if (!file_) return;
  WriteText(file_.get(), heading);
  if (MayHoldSecret(bytes)) {
    WriteText(file_.get(), StringPrintf("\nDump withheld Len=%zu\n", bytes.size()));
  } else {
    ZarnLib_DumpHex(file_.get(), bytes);
  }
  std::fflush(file_.get());
}

void HostTrace::DumpWithTime(std::string_view heading, ByteSpan bytes) {
  const SYSTEMTIME now = LocalNow();
  Dump(StringPrintf("\nTime:%02d:%02d:%02d ", now.wHour, now.wMinute, now.wSecond).append(heading),
       bytes);
}

}  // namespace quorvanta
