// The query exchange: a road that the add-in never takes.
#pragma once

#include <optional>

#include "protocol/transport/query_exchange/claimer_watch.h"
#include "protocol/transport/query_exchange/reply_inbox.h"
#include "protocol/transport/query_exchange/request.h"

namespace quorvanta {

// The wait for the answer to one request that is in the ring. Belongs to one thread.
class ReplyWait {
 public:
  enum class End {
    Answered,
    Failed,
    CalledOff,  // The service may still be at work on the request.
  };

  ReplyWait(const QueryExchangeArea& area, const QueryExchangeTerms& terms, ReplyInbox& inbox,
            ClaimerWatch& claimer, QueryExchangeAnswer& answer)
      : area_(area), terms_(terms), inbox_(inbox), claimer_(claimer), answer_(answer) {}

  // Fills the answer with what arrives.
  End Run();

 private:
  // These give nothing while the wait goes on.
  std::optional<End> Turn();
  std::optional<End> TakeOneOfMany();
  std::optional<End> TakeTheAnswer();
  std::optional<End> TakePieces();

  void Idle();
  bool AwaitNextPiece();
  void TakeSecondPacket();
  void Keep(ByteSpan packet);

  bool IsCalledOff(Milliseconds silence_allowed) const;
  bool IsPast(int deadline) const;

  const QueryExchangeArea& area_;
  const QueryExchangeTerms& terms_;
  ReplyInbox& inbox_;
  ClaimerWatch& claimer_;
  QueryExchangeAnswer& answer_;

  TickTime last_heard_ = TickClock::now();
  int idle_turns_ = 0;
};

}  // namespace quorvanta
