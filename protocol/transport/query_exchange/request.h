// The query exchange: a road that the add-in never takes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/area.h"
#include "protocol/transport/query_exchange/request_block.h"

namespace quorvanta {

struct QueryExchangeEcho;

// What a caller may add to a request before it runs. Nothing is owned but the `context`.
struct QueryExchangeTerms {
  // Give up when the ring has overwritten the request and nobody was seen to claim it.
  static constexpr uint32_t kNeedsClaimer = 0x40;

  // The first ends any wait. The second lets a reply finish whose pieces have begun to arrive.
  static constexpr int kHardDeadline = 0;
  static constexpr int kSoftDeadline = 1;

  // Collect the answers of all workers in an "ARAY", until a deadline or a cancellation.
  bool gather = false;

  uint32_t flags = 0;
  std::string name;
  int64_t value = 0;
  ZarnLibClient context;
  const ZarnLibClient* appended_context = nullptr;

  std::function<bool()> cancelled;
  const QueryExchangeEcho* echo = nullptr;
  std::array<std::optional<SYSTEMTIME>, 2> deadlines;
};

// What came back. Each client holds its packet as its request.
struct QueryExchangeAnswer {
  std::unique_ptr<ZarnLibClient> reply;
  std::unique_ptr<ZarnLibClient> reply_file;  // A second packet, sent beside the reply.
};

// One exchange with the query-exchange service through its shared memory: Create, SetClient,
// Execute, then bind a QueryExchangeAddress to it. Belongs to one thread.
class QueryExchangeRequest {
 public:
  // Null when the area's shared memory does not appear in time. `options` may be null.
  static std::unique_ptr<QueryExchangeRequest> Create(QueryExchangeArea& area,
                                                      const ZarnLibTransactOptions* options);
  ~QueryExchangeRequest();

  // The memory of a few requests is kept for the next ones.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size) { Release(block, size); }
  static void Release(void* block, size_t size);

  // Copies the client's request, and takes its endpoint and routing words if it has any.
  void SetClient(const ZarnLibClient& client);

  // Sets one of the two deadlines. Any other index is ignored.
  void SetTime(int index, const SYSTEMTIME& utc_time);

  QueryExchangeTerms& Terms() { return terms_; }

  // Sends the request and waits. An empty key is looked for in the request. False when the wait
  // failed or was called off; a request that the ring refuses is over in good order, with no reply.
  bool Execute(std::string_view key);

  QueryExchangeAnswer& Answer() { return answer_; }
  const QueryExchangeAnswer& Answer() const { return answer_; }
  const QueryExchangeBlock& Block() const { return *block_; }
  uint32_t ViewOwnerId() const { return block_->head.id.number; }

  // Whether the request that `echo` describes still stands.
  static bool IsEcho(const QueryExchangeArea& area, const QueryExchangeEcho& echo);

 private:
  QueryExchangeRequest(QueryExchangeArea& area, const ZarnLibTransactOptions* options);

  bool Run(std::string_view key);
  void FillBlock(std::string_view key);
  ZarnLibClient Envelope(std::string_view key, const std::optional<std::wstring>& spill_file) const;

  // Replies are addressed to it.
  uint32_t Tag() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }

  QueryExchangeArea& area_;
  const std::unique_ptr<QueryExchangeBlock> block_ = std::make_unique<QueryExchangeBlock>();
  ZarnLibClient request_;
  QueryExchangeTerms terms_;
  QueryExchangeAnswer answer_;
};

}  // namespace quorvanta
