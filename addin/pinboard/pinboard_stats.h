// How the calls of each pinboard were answered. Any thread may call anything here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "addin/pinboard/known_pinboard.h"
#include "foundation/sync/thread_stripe.h"

namespace quorvanta {

class JsonWriter;

// What calls answered at once raise is split between threads; what waits for a server need not be.
struct PinboardStats {
  explicit PinboardStats(std::string_view name) : known(KnownPinboardOf(name)) {}

  const KnownPinboard known;        // Of the name, which is the same for every call.
  StripedCounter<uint32_t> count;   // The calls that found their server, however they ended.
  std::atomic<uint32_t> error = 0;  // No node gave an answer.
  StripedCounter<uint32_t> cache;
  std::atomic<uint32_t> network = 0;
  StripedCounter<uint32_t> short_circuit;
  StripedCounter<uint32_t> auto_cache;
  std::atomic<uint64_t> network_ms = 0;  // Spent asking the nodes, with or without success.
};

// The record of that very name, made on first use. It lives until the process ends.
PinboardStats& PinboardStats_For(std::string_view name);

// Adds "pinboards", the records in the order of their names, to the open object.
void PinboardStats_WriteJson(JsonWriter& json);

}  // namespace quorvanta
