#include <algorithm>
#include <atomic>
#include <utility>

#include "foundation/containers/rlong_array.h"
#include "foundation/sync/rs_lock.h"
#include "foundation/system/immortal.h"
#include "foundation/system/module.h"
#include "foundation/system/scope_exit.h"
#include "foundation/system/unique_handle.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/diagnostics/debug_frame.h"
#include "protocol/diagnostics/flow_report.h"
#include "protocol/diagnostics/host_identity.h"

namespace quorvanta {
namespace {

// The fields of a "TUEV" packet.
constexpr FieldId kMachineField = 106;
constexpr FieldId kServiceIdField = 107;
constexpr FieldId kSourceField = 301;
constexpr FieldId kTimeField = 303;
constexpr FieldId kProcessField = 304;
constexpr FieldId kThreadField = 308;
constexpr FieldId kMessageField = 350;
constexpr FieldId kFlowIdField = 369;
constexpr FieldId kCodeField = 370;
constexpr FieldId kTypeField = 371;

// What the receiver of events knows a flow error by.
constexpr std::pair<FieldId, int32_t> kOpeningFields[] = {{100, 1001}, {102, 36}, {103, 604'800}};
constexpr std::pair<FieldId, int32_t> kClassField = {300, 17};
constexpr int32_t kSource = 261;

constexpr Milliseconds kLockBudget{1000};

using EventSender = int(void*, const void* packet, int length, int, int source,
                        const void* service_id, void*, void*);

constinit std::atomic<const QueryExchangeSettings*> known_settings = nullptr;

// Guards the flow ids seen and the sender, and has events go out one at a time.
constinit unsigned announcing_lock = 0;

bool IsFirstReport(uint32_t flow_id) {
  static Immortal<RLongArray> seen;
  const auto key = static_cast<int32_t>(flow_id);
  if (seen->Contains(key)) return false;
  seen->Add(key);
  return true;
}

const QueryExchangeSettings* FindSettings() {
  if (!known_settings) {
    if (const QueryExchangeArea* const area = QueryExchangeArea_Get()) {
      known_settings = area->settings;
    }
  }
  return known_settings;
}

// Once found, the library stays loaded. Until then it is looked for at every event.
EventSender* FindSender() {
  static constinit EventSender* sender = nullptr;
  if (sender) return sender;
  ModuleHandle library(LoadOptionalLibrary(L"pelvane.dll"));
  if (library) sender = FindExport<EventSender>(library.Get(), "Pelvane_SendToTUEV2");
  if (sender) std::ignore = library.Release();
  return sender;
}

bool HasServiceId(const QueryExchangeSettings& settings) {
  return ByteReader(settings.service_id).Read<uint32_t>() != 0u;
}

void WriteEvent(ZarnLibClient& event, const FlowReport& report,
                const QueryExchangeSettings& settings) {
  event.BeginPacket("TUEV");
  for (const auto& [id, value] : kOpeningFields) event.AddLong(id, value);
  event.AddMachineId(kMachineField, /*compact=*/true);
  event.AddLong(kClassField.first, kClassField.second);
  event.AddDateNow(kTimeField);
  event.AddLong(kProcessField, static_cast<int32_t>(GetCurrentProcessId()));
  if (HasServiceId(settings)) event.AddGuid(kServiceIdField, settings.service_id);
  event.AddString(kHostKeyField, RSGeneral_HostKey());
  event.AddLong(kSourceField, kSource);
  event.AddLong(kThreadField, static_cast<int32_t>(GetCurrentThreadId()));
  event.AddLong(kFlowIdField, static_cast<int32_t>(report.flow_id));
  event.AddLong(kCodeField, report.code);
  event.AddLong(kTypeField, static_cast<int32_t>(report.type));
  event.AddString(kMessageField, report.message);
  ForEachDebugFramePacket(kMostReportedFrames,
                          [&event](const ZarnLibClient& frame) { event.AppendPacket(frame); });
}

void SendEvent(const FlowReport& report, const QueryExchangeSettings& settings) {
  EventSender* const send = FindSender();
  if (!send) return;
  ZarnLibClient event;
  WriteEvent(event, report, settings);
  const ByteSpan packet = event.GetTxBuffer();
  send(nullptr, packet.data(), static_cast<int>(packet.size()), 1, kSource,
       settings.service_id.data(), nullptr, nullptr);
}

}  // namespace

// A report that cannot have its turn leaves its flow id unseen, for a later one to announce.
void AnnounceIfFirst(const FlowReport& report) {
  // The sender may report errors of its own.
  thread_local bool announcing = false;
  if (std::exchange(announcing, true)) return;
  const ScopeExit done([] { announcing = false; });

  const RSLock lock(&announcing_lock, kLockBudget);
  if (!lock.IsHeld() || !IsFirstReport(report.flow_id)) return;
  const QueryExchangeSettings* const settings = FindSettings();
  if (settings && settings->Has(ServiceFlag::SendEvents)) SendEvent(report, *settings);
}

const QueryExchangeSettings* KnownServiceSettings() { return known_settings; }

}  // namespace quorvanta
