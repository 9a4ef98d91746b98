// The making and the end of a request.
#include "protocol/transport/query_exchange/request.h"

#include <algorithm>
#include <utility>

#include "foundation/sync/rs_lock.h"
#include "foundation/system/unique_handle.h"

namespace quorvanta {
namespace {

constinit unsigned free_blocks_lock = 0;
constinit std::array<void*, 8> free_blocks{};

// The service is usually just starting, so the first looks follow each other closely.
bool AwaitMapping(const QueryExchangeArea& area) {
  constexpr int kYields = 2000;
  constexpr Milliseconds kLongestPause{2000};
  constexpr Milliseconds kRestartedPause{300};

  const TickTime end = TickClock::now() + area.limits.mapping_wait;
  Milliseconds pause{0};
  for (int turn = 1; !area.mapping; ++turn) {
    if (TickClock::now() >= end) return false;
    if (turn > kYields && ++pause > kLongestPause) pause = kRestartedPause;
    SleepFor(pause);
  }
  return true;
}

void CloseView(QueryExchangeView& view) {
  const KernelHandle mapping(std::exchange(view.mapping, nullptr));
  const MappedView address(std::exchange(view.address, nullptr));
  view.owner_id = 0;
}

}  // namespace

std::unique_ptr<QueryExchangeRequest> QueryExchangeRequest::Create(
    QueryExchangeArea& area, const ZarnLibTransactOptions* options) {
  if (!AwaitMapping(area)) return nullptr;
  return std::unique_ptr<QueryExchangeRequest>(new QueryExchangeRequest(area, options));
}

QueryExchangeRequest::QueryExchangeRequest(QueryExchangeArea& area,
                                           const ZarnLibTransactOptions* options)
    : area_(area) {
  QueryExchangeBlock::Head& head = block_->head;
  head.id = {.number = ++area.request_counter,
             .identity = area.identity,
             .block_address = reinterpret_cast<uintptr_t>(block_.get())};
  head.work_area_offset = QueryExchangeBlock::kWorkAreaOffset;
  if (options) {
    std::copy_n(options->routing_words.begin(), head.routing.size(), head.routing.begin());
    head.request_value = options->request_value;
  }
}

QueryExchangeRequest::~QueryExchangeRequest() {
  if (ViewOwnerId() == 0) return;
  for (QueryExchangeView& view : area_.views) {
    if (view.owner_id == ViewOwnerId()) CloseView(view);
  }
}

void* QueryExchangeRequest::operator new(size_t size) {
  if (size == sizeof(QueryExchangeRequest)) {
    const RSLock lock(&free_blocks_lock);
    for (void*& block : free_blocks) {
      if (block) return std::exchange(block, nullptr);
    }
  }
  return ::operator new(size);
}

void QueryExchangeRequest::Release(void* block, size_t size) {
  if (size == sizeof(QueryExchangeRequest)) {
    const RSLock lock(&free_blocks_lock);
    const auto empty = std::ranges::find(free_blocks, nullptr);
    if (empty != free_blocks.end()) *empty = std::exchange(block, nullptr);
  }
  ::operator delete(block);
}

void QueryExchangeRequest::SetClient(const ZarnLibClient& client) {
  const ClientRoute& route = client.Route();
  if (route.endpoint_id != 0) block_->head.endpoint_id = route.endpoint_id;
  if (route.routing_words) block_->head.routing = *route.routing_words;
  request_.AttachTxBuffer(client.GetTxBuffer(), Attach::Copy);
}

void QueryExchangeRequest::SetTime(int index, const SYSTEMTIME& utc_time) {
  if (index >= 0 && index < std::ssize(terms_.deadlines)) terms_.deadlines[index] = utc_time;
}

}  // namespace quorvanta
