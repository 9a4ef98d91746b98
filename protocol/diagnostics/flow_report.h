// The steps by which a flow error leaves the process. Only the event log itself uses them, on the
// thread that reports, whose debug frames and call stack they show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/diagnostics/flow_error.h"
#include "protocol/transport/query_exchange/area.h"

namespace quorvanta {

inline constexpr size_t kMostReportedFrames = 1000;

struct FlowReport {
  uint32_t flow_id;
  int32_t code;
  FlowErrorType type;
  std::string first_text;  // Of its record.
  std::string message;
};

// The reporter's text, or else what the code means. Empty when there is nothing to say.
std::string FlowMessage(int32_t code, FlowErrorType type, std::string_view text);

// "FlowLog.txt", when the settings ask for it and no other report is writing it.
void AppendToServiceLog(const FlowReport& report, const QueryExchangeSettings& settings);

// "FLowLogAll.txt", when it exists.
void AppendToFullLog(const FlowReport& report);

// On the first report of a flow id, looks for the service's settings and sends the event that they
// may ask for.
void AnnounceIfFirst(const FlowReport& report);

// Null until AnnounceIfFirst has found them.
const QueryExchangeSettings* KnownServiceSettings();

}  // namespace quorvanta
