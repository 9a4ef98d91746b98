// The query exchange: a road that the add-in never takes.
#pragma once

#include "foundation/system/clock.h"

namespace quorvanta {

// How long a client waits for the query-exchange service.
struct QueryExchangeLimits {
  Milliseconds mapping_wait = std::chrono::seconds(30);
  Milliseconds full_ring_wait = std::chrono::seconds(15);

  // A reply is awaited in turns. The deadlines and the worker are looked at between passes of them.
  int first_pass_turns = 250;
  int later_pass_turns = 20;
  Milliseconds turn{60};

  // Between passes, once the ring has overwritten a request that nobody was seen to claim.
  Milliseconds lost_request_pause{4000};
  Milliseconds lost_request_spread{18'000};

  // These end a wait that has no deadline.
  Milliseconds silence = std::chrono::minutes(30);
  Milliseconds silence_between_pieces = std::chrono::minutes(1);

  // Between the attempts to read a file that a reply names.
  Milliseconds reply_file_pause{100};
  Milliseconds second_file_pause{20};
};

}  // namespace quorvanta
