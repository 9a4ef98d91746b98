#include "protocol/diagnostics/flow_error.h"

#include <cerrno>
#include <string>

#include "foundation/system/exception_barrier.h"
#include "foundation/system/last_error.h"
#include "foundation/system/slot_table.h"
#include "protocol/diagnostics/flow_record.h"
#include "protocol/diagnostics/flow_report.h"

namespace quorvanta {
namespace {

// Whoever reports is in the middle of handling a failure, and must find everything as it was.
template <typename Body>
void RunUnnoticed(Body body) noexcept {
  const LastErrorKeeper keep_last_error;
  const int saved_errno = errno;
  RunGuarded(body);
  errno = saved_errno;
}

int32_t ReportCode(uint32_t flow_id, int32_t code, FlowErrorType type) {
  RSFlow_Error(flow_id, code, type);
  return code;
}

}  // namespace

void RSFlow_Error(uint32_t flow_id, int32_t code, FlowErrorType type,
                  std::string_view text) noexcept {
  RunUnnoticed([&] {
    if (const auto hook = reinterpret_cast<FlowErrorHook*>(VekpIndex_Get(kFlowErrorHookSlot))) {
      hook(flow_id, code, type, text.empty() ? nullptr : std::string(text).c_str());
    } else {
      RSFlow_LogError(flow_id, code, type, text);
    }
  });
}

int32_t RSFlow_ErrorGle(uint32_t flow_id) noexcept {
  return ReportCode(flow_id, static_cast<int32_t>(GetLastError()), FlowErrorType::Windows);
}

int32_t RSFlow_ErrorWsa(uint32_t flow_id) noexcept {
  return ReportCode(flow_id, WSAGetLastError(), FlowErrorType::Socket);
}

int32_t RSFlow_ErrorErrno(uint32_t flow_id) noexcept {
  return ReportCode(flow_id, errno, FlowErrorType::Errno);
}

int32_t RSFlow_ErrorPlain(uint32_t flow_id) noexcept {
  RSFlow_Error(flow_id, 0, FlowErrorType::None);
  return static_cast<int32_t>(GetLastError());
}

void RSFlow_LogError(uint32_t flow_id, int32_t code, FlowErrorType type,
                     std::string_view text) noexcept {
  RunUnnoticed([&] {
    const FlowReport report{.flow_id = flow_id,
                            .code = code,
                            .type = type,
                            .first_text = CountFlowError(flow_id, code, type, text).text,
                            .message = FlowMessage(code, type, text)};
    if (const QueryExchangeSettings* const settings = KnownServiceSettings()) {
      AppendToServiceLog(report, *settings);
    }
    AppendToFullLog(report);
    AnnounceIfFirst(report);
  });
}

}  // namespace quorvanta
