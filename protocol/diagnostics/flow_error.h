// The event log. A flow error is a failure that is wanted on record: a flow id, which is a number
// chosen for one place in the code, a code of some type, and perhaps a text.
//
// Reports are counted in memory. They also go to "FLowLogAll.txt" in the current directory if the
// user has made such a file, and to "FlowLog.txt" and the event sender if the query-exchange
// service asks for that. Any thread may report. Reporting never fails, and leaves the thread's last
// error and errno as they were.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvanta {

// What kind of number a report's code is.
enum class FlowErrorType : int32_t {
  Windows = 0,
  Socket = 1,
  None = 2,
  AnyCode = 4,  // All codes of the flow id are counted as one.
  Errno = 8,
  Sqlite = 32,
  Http = 64,
};

// Another module takes over all reporting by putting one of these in kFlowErrorHookSlot. The text
// may be null.
using FlowErrorHook = void(uint32_t flow_id, int32_t code, FlowErrorType type, const char* text);

// Reports to the hook when there is one, else to the log.
void RSFlow_Error(uint32_t flow_id, int32_t code, FlowErrorType type,
                  std::string_view text = {}) noexcept;

// Report the thread's last Windows error, its last socket error or errno, and return it.
int32_t RSFlow_ErrorGle(uint32_t flow_id) noexcept;
int32_t RSFlow_ErrorWsa(uint32_t flow_id) noexcept;
int32_t RSFlow_ErrorErrno(uint32_t flow_id) noexcept;

// Reports without a code. Returns the thread's last Windows error.
int32_t RSFlow_ErrorPlain(uint32_t flow_id) noexcept;

// Reports to the log, hook or no hook.
void RSFlow_LogError(uint32_t flow_id, int32_t code, FlowErrorType type,
                     std::string_view text = {}) noexcept;

}  // namespace quorvanta
