#include "protocol/diagnostics/flow_record.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "foundation/sync/slim_lock.h"
#include "foundation/system/clock.h"
#include "foundation/system/immortal.h"

namespace quorvanta {
namespace {

constexpr size_t kLongestText = 3999;

constinit SlimLock records_lock;

// The caller holds the lock.
FlowRecord& FindOrMake(uint32_t flow_id, int32_t code, FlowErrorType type) {
  static Immortal<std::map<std::tuple<uint32_t, int32_t, FlowErrorType>, FlowRecord>> records;

  const auto [entry, is_new] = records->try_emplace({flow_id, code, type});
  FlowRecord& record = entry->second;
  if (is_new) {
    record = {.flow_id = flow_id, .code = code, .type = type};
    record.first = LocalNow();
    record.last = record.first;
  }
  return record;
}

bool BreaksLogLine(char c) { return c == '"' || c == '\n' || c == '\r'; }

}  // namespace

FlowRecord RSFlow_FindRecord(uint32_t flow_id, int32_t code, FlowErrorType type) {
  const ExclusiveLock held(records_lock);
  return FindOrMake(flow_id, code, type);
}

FlowRecord CountFlowError(uint32_t flow_id, int32_t code, FlowErrorType type,
                          std::string_view text) {
  const ExclusiveLock held(records_lock);
  FlowRecord& record = FindOrMake(flow_id, type == FlowErrorType::AnyCode ? 0 : code, type);
  record.last_thread = GetCurrentThreadId();
  ++record.count;
  record.last = LocalNow();
  if (record.text.empty() && text.size() <= kLongestText) {
    record.text = text;
    std::ranges::replace_if(record.text, BreaksLogLine, '.');
  }
  return record;
}

}  // namespace quorvanta
