// The query exchange: a road that the add-in never takes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/area.h"

namespace quorvanta {

// Puts together a reply that comes in several records. Memory is taken as the bytes arrive, not on
// the word of the service. Belongs to one thread.
class ReplyAssembler {
 public:
  enum class State { Incomplete, Whole, Broken };

  // The length of the whole reply, as its first record gives it; 0 for a record that is no piece.
  static size_t TotalLengthIn(const ZarnLibClient& record);

  ReplyAssembler(const QueryExchangeArea& area, size_t total_length)
      : area_(area), total_length_(total_length) {}

  // Broken when the piece lies outside the reply, or is the last and leaves a gap.
  State Add(const ZarnLibClient& record);

  ByteSpan Bytes() const { return AsBytes(joined_); }

 private:
  void CheckSequence(int32_t number);
  void JoinWhatFits();

  const QueryExchangeArea& area_;
  const size_t total_length_;
  int64_t expected_number_ = 0;
  std::string joined_;                   // From the start, without a gap.
  std::map<size_t, std::string> early_;  // Pieces behind a gap, by their offsets.
};

}  // namespace quorvanta
