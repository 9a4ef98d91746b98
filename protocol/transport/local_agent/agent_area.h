// The local agent: a road that the add-in never takes.
// The memory that a local agent shares with its clients. It starts zeroed. Texts end with a zero
// byte, and every lock word is that of an RSLockSystem2.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "protocol/client/flow_markers.h"
#include "protocol/packet/wire_format.h"

namespace quorvanta {

// One small request, and then its answer.
//
// A client claims the slot by its request id, fills it, and marks it ready. The agent reads and
// writes it only under its lock, and answers only while the id is still the same: a client that
// gives up frees the slot at once, for the next request.
struct LocalAgentSlot {
  enum class State : uint32_t { Free = 0, Ready = 1, Taken = 2, Answered = 5 };

  // As the reply's length, for one that is too large for the slot.
  static constexpr int32_t kReplyInDatabase = -2;

  uint64_t lock_word;
  std::atomic<int64_t> request_id;  // 0 while the slot is free.
  std::atomic<State> state;

  int32_t bypass_outcome;
  int64_t agent_id;
  int64_t parent_request_id;
  uint32_t endpoint_id;
  uint32_t tick;
  FlowMarkers flow_points;
  std::array<char, kVerbSize> verb;
  std::array<char, 300> bucket;

  // `bytes` holds these three back to back, until the agent replaces them with the next two.
  uint32_t request_length;
  uint32_t context_length;
  uint32_t text_length;
  int32_t reply_length;
  uint32_t extended_length;
  std::array<uint8_t, 24'000> bytes;
};
static_assert(sizeof(LocalAgentSlot) == 24'504 && offsetof(LocalAgentSlot, request_id) == 8 &&
              offsetof(LocalAgentSlot, bucket) == 184 && offsetof(LocalAgentSlot, bytes) == 504);

// How the requests of one client with one verb have fared.
struct LocalAgentStatistic {
  std::array<char, kVerbSize> verb;
  std::array<char, 97> client_name;
  uint32_t not_taken;
  uint32_t answered;
  std::array<char, 301> last_request;
};
static_assert(sizeof(LocalAgentStatistic) == 416 &&
              offsetof(LocalAgentStatistic, last_request) == 112);

struct LocalAgentArea {
  static constexpr uint8_t kAgentPresent = 1;
  static constexpr size_t kSlotCount = 64;

  std::atomic<uint8_t> flags;
  std::atomic<uint32_t> paused;  // While it is, all requests go to the database.

  // How long a request may lie in the database before an agent locks it; 0 is without limit.
  std::atomic<uint32_t> pick_up_timeout_ms;

  // The last id given out. Whoever makes the area starts it above those in the database.
  std::atomic<int64_t> request_counter;

  std::atomic<uint32_t> bypassed_count;
  std::atomic<uint32_t> slot_count;
  std::atomic<uint32_t> database_count;

  std::atomic<uint32_t> bypass_generation;  // Raised when the rules have changed.
  std::atomic<uint64_t> bypass_file_time;

  std::atomic<uint64_t> ready_mask;  // A bit for each slot that waits for the agent.
  std::array<LocalAgentSlot, kSlotCount> slots;

  uint64_t statistics_lock_word;
  uint32_t statistics_begun;  // A new one takes the next place, round and round.
  std::array<LocalAgentStatistic, kSlotCount> statistics;
};
static_assert(sizeof(LocalAgentArea) == 1'594'952 && offsetof(LocalAgentArea, ready_mask) == 48 &&
              offsetof(LocalAgentArea, slots) == 56 &&
              offsetof(LocalAgentArea, statistics_lock_word) == 1'568'312);
static_assert(std::atomic<int64_t>::is_always_lock_free);

}  // namespace quorvanta
