// The flow errors of this process, counted by flow id, code and type. Any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/system/win32.h"
#include "protocol/diagnostics/flow_error.h"

namespace quorvanta {

struct FlowRecord {
  uint32_t flow_id = 0;
  int32_t code = 0;
  FlowErrorType type = FlowErrorType::None;
  uint32_t last_thread = 0;
  int64_t count = 0;
  SYSTEMTIME first{};  // Local time, like `last`.
  SYSTEMTIME last{};
  std::string text;  // The first one reported, made fit to stand between quotes on one line.
};

// The record of that key as it is now. It is made, with a count of 0, when there is none.
FlowRecord RSFlow_FindRecord(uint32_t flow_id, int32_t code, FlowErrorType type);

// Adds a report by the calling thread to its record, and gives the record as it is then.
FlowRecord CountFlowError(uint32_t flow_id, int32_t code, FlowErrorType type,
                          std::string_view text);

}  // namespace quorvanta
