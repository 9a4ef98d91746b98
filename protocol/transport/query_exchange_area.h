// What the query-exchange service's own component publishes in a process that it is loaded into.
// The component owns all of it, for the life of the process.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/system/slot_table.h"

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

struct QueryExchangeArea {
  const QueryExchangeSettings* settings = nullptr;
};

// Null in a process without that component.
inline QueryExchangeArea* QueryExchangeArea_Get() {
  return static_cast<QueryExchangeArea*>(VekpIndex_Get(kQueryExchangeSlot));
}

}  // namespace quorvanta
