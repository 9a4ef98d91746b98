// The query exchange: a road that the add-in never takes.
#pragma once

#include <atomic>
#include <cstdint>

#include "protocol/packet/wire_format.h"

namespace quorvanta {

class ZarnLibClient;

// Ties a request to an earlier one on whose behalf it is made: it is only worth waiting for while
// the earlier one still stands. Another thread may change the atomic members meanwhile.
struct QueryExchangeEcho {
  // What the earlier request's record must show.
  enum class Mode { Unchanged = 0, Working = 1, Started = 2 };

  // The service has further states, in none of which the request stands.
  enum class State : uint32_t { None = 0, Queued = 2, Running = 8, Owned = 9 };

  std::atomic<bool> satisfied = false;  // It stands, whatever the rest says.

  // For an earlier request in the request ring: what it was, and where.
  const ZarnLibClient* client = nullptr;
  uint32_t position = 0;
  Mode mode = Mode::Unchanged;
  bool compare_length = false;  // Behind another verb, the length word counts too.

  // For any other.
  Fixed32 expected_id{};
  Fixed32 current_id{};
  std::atomic<State> state = State::None;
  std::atomic<uint32_t> owner_process = 0;
};

}  // namespace quorvanta
