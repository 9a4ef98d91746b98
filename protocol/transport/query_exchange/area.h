// The query exchange: a road that the add-in never takes.
// What the query-exchange service's own component publishes in a process that it is loaded into.
// The component owns all of it, for the life of the process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "foundation/system/slot_table.h"
#include "foundation/system/win32.h"
#include "protocol/transport/query_exchange/limits.h"

namespace quorvanta {

enum class ServiceFlag : uint32_t {
  UseShimLibrary = 1,
  LogAndKeepOpen = 2,  // Write "FlowLog.txt" and keep it open between reports.
  LogAndClose = 4,     // Write it and close it after each report.
  LogDebugFrames = 64,
  LogCallStack = 128,
  SendEvents = 0x10000,  // Send an event on the first report of each flow id.
};

struct QueryExchangeSettings {
  uint32_t flags = 0;
  std::array<uint8_t, 16> service_id{};

  bool Has(ServiceFlag flag) const { return (flags & static_cast<uint32_t>(flag)) != 0; }
};

// Memory that the component has mapped for one request, which unmaps it when it ends.
struct QueryExchangeView {
  std::atomic<uint32_t> owner_id = 0;  // 0 while the entry is free.
  HANDLE mapping = nullptr;
  void* address = nullptr;
};

// Tells the requests of one area from those of any other.
using QueryExchangeIdentity = std::array<uint8_t, 20>;

struct QueryExchangeArea {
  const QueryExchangeSettings* settings = nullptr;

  // The memory shared with the service. It may come later than the area; its size comes first.
  std::atomic<uint8_t*> mapping = nullptr;
  size_t mapping_size = 0;

  std::atomic<uint32_t> request_counter = 0;
  QueryExchangeIdentity identity{};

  HANDLE bucket_wake_event = nullptr;  // For "BUCK" requests.
  HANDLE data_wake_event = nullptr;    // For "DATI" requests.
  HANDLE wake_event = nullptr;         // For all others.
  HANDLE reply_event = nullptr;
  HANDLE reply_signal_event = nullptr;  // Tells the service that a reply has been taken.

  std::array<QueryExchangeView, 32> views;
  QueryExchangeLimits limits;
};

// Null in a process without that component.
inline QueryExchangeArea* QueryExchangeArea_Get() {
  return static_cast<QueryExchangeArea*>(VekpIndex_Get(kQueryExchangeSlot));
}

}  // namespace quorvanta
