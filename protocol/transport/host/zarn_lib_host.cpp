// The choice of the carrier, and the carriers that are no TCP connection.
#include "protocol/transport/host/zarn_lib_host.h"

#include <algorithm>
#include <utility>

#include "foundation/system/exception_barrier.h"
#include "foundation/text/string_printf.h"
#include "protocol/transport/host/grid.h"
#include "protocol/transport/mail/vek_smtp.h"

namespace quorvanta {
namespace {

bool NamesServer(const HostEntry& entry) { return !entry.name.empty(); }
bool NamesDefinitions(const HostEntry& entry) { return !entry.definitions_pattern.empty(); }
bool NamesMail(const HostEntry& entry) { return entry.mail.has_value(); }
bool NamesFile(const HostEntry& entry) { return !entry.file_path.empty(); }

const HostEntry* FirstEntry(const HostSettings& settings, bool (*fits)(const HostEntry&)) {
  const auto found = std::ranges::find_if(settings.entries, fits);
  return found == settings.entries.end() ? nullptr : &*found;
}

bool SendMail(const MailRecord& mail) {
  bool sent = false;
  RunGuarded([&] {
    CVekSmtp smtp;
    sent = smtp.SetSenderAddress(mail.sender) && smtp.AddRecipient(mail.recipient, {}) &&
           smtp.Connect(mail.server, mail.port) && smtp.SendMessage();
  });
  return sent;
}

bool AppendToFile(const std::string& path, ByteSpan bytes) {
  const Stream file = OpenStream(path, "a+b");
  if (!file) return false;
  WriteText(file.get(), AsText(bytes));
  return std::fflush(file.get()) == 0 && !std::ferror(file.get());
}

// For the carriers that can tell no more than whether it worked.
bool Recorded(bool worked, ZarnLibRequestResult& result) {
  if (!worked) result.status = ZarnLibRequestResult::kRequestFailed;
  return worked;
}

}  // namespace

ZarnLibHost::ZarnLibHost(HostSettings settings)
    : settings_(std::move(settings)), addresses_(settings_.entries.size()) {}

bool ZarnLibHost::TransactTraced(ZarnLibClient& client, ZarnLibRequestResult* result,
                                 const ZarnLibTransactOptions* options) {
  if (settings_.trace || client.Route().trace) trace_.Open();
  trace_.DumpWithTime("\nClient Sending\n", client.GetTxBuffer());
  const TickTime start = TickClock::now();

  const bool exchanged = Transact(client, result, options);

  const int64_t ticks = (TickClock::now() - start).count();
  trace_.DumpWithTime("\nClient Receiving\n", client.GetRxBuffer());
  if (ticks > 0) trace_.Write(StringPrintf("Elapsed Ticks: %lld\n", ticks + 1));
  return exchanged;
}

bool ZarnLibHost::Transact(ZarnLibClient& client, ZarnLibRequestResult* result,
                           const ZarnLibTransactOptions* options) {
  ZarnLibRequestResult unread;
  ZarnLibRequestResult& status = result ? *result : unread;
  const ZarnLibTransactOptions asked = options ? *options : ZarnLibTransactOptions();

  client.ForgetReply();
  ScrambleIfKeyed(client);
  const ByteSpan request = client.GetTxBuffer();

  if (const std::optional<bool> outcome = AskGrid(request, status, asked)) return *outcome;
  if (const HostEntry* const entry = FirstEntry(settings_, NamesDefinitions)) {
    ZarnLibDmegHandler& handler = HandlerFor(*entry, client.Route().endpoint_id);
    return Recorded(handler.Execute(client, result, options), status);
  }
  if (!FirstEntry(settings_, NamesServer)) {
    if (const HostEntry* const entry = FirstEntry(settings_, NamesMail)) {
      return Recorded(SendMail(*entry->mail), status);
    }
    if (const HostEntry* const entry = FirstEntry(settings_, NamesFile)) {
      const ExclusiveLock one_writer(exchange_lock_);
      return Recorded(AppendToFile(entry->file_path, request), status);
    }
  }
  return ExchangeOverTcp(client, status, !(asked.flags & ZarnLibTransactOptions::kNoReply));
}

// A request that is sent a second time is scrambled already.
void ZarnLibHost::ScrambleIfKeyed(ZarnLibClient& client) const {
  if (!HasKey() || VerbOf(client.GetTxBuffer()) == kScrambledVerb) return;
  client.Scramble(settings_.security->key_number, AsBytes(settings_.security->key));
}

std::optional<bool> ZarnLibHost::AskGrid(ByteSpan request, ZarnLibRequestResult& result,
                                         const ZarnLibTransactOptions& options) {
  if (!settings_.grid) return std::nullopt;
  trace_.Write("\nGrid Mode\n");
  if (options.flags & (ZarnLibTransactOptions::kNoReply | ZarnLibTransactOptions::kBroadcast)) {
    return Recorded(ZarnLibGrid_SendToAll(*settings_.grid, request) > 0, result);
  }
  const Milliseconds timeout =
      options.timeout_ms < 0 ? settings_.limits.grid_answer : Milliseconds(options.timeout_ms);
  if (ZarnLibGrid_Query(*settings_.grid, request, timeout) == 0) return std::nullopt;
  // A peer has dealt with it. Its answer is no packet, so there is nothing for the client to read.
  return false;
}

}  // namespace quorvanta
