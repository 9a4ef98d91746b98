// The query exchange: a road that the add-in never takes.
#pragma once

#include <cstdint>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/transport/query_exchange/area.h"
#include "protocol/transport/query_exchange/ring_view.h"

namespace quorvanta {

// In a request, and in every record that answers it.
inline constexpr uint8_t kRequestIdField = 109;

// Picks the records that answer one request out of the reply ring, from the moment it is made.
// Belongs to one thread.
class ReplyInbox {
 public:
  enum class Found {
    Answer,
    Nothing,
    SomebodyElses,  // By its tag.
    Unusable,       // Still being written, damaged, or about another request.
    Overrun,        // Records were lost. Reading goes on behind the newest.
  };

  ReplyInbox(const QueryExchangeArea& area, const RingView& ring, uint32_t tag, const Fixed32& id);

  Found Next();

  // The well-formed "QERP" packet of the last Found::Answer.
  const ZarnLibClient& Record() const { return record_; }

  // Tells the service that this record has been taken, if it asks to be told.
  void Acknowledge() const;

 private:
  bool IsAnswer() const;

  const QueryExchangeArea& area_;
  const RingView ring_;
  const uint32_t tag_;
  const Fixed32 id_;
  uint32_t cursor_;
  ZarnLibClient record_;
};

}  // namespace quorvanta
