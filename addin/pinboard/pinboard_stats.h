// How the calls of each pinboard were answered. Any thread may call anything here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "addin/pinboard/known_pinboard.h"
#include "foundation/sync/thread_stripe.h"
#include "foundation/system/immortal.h"

namespace quorvanta {

class JsonWriter;

// A count of one pinboard name that calls answered at once raise. Each thread raises it in a block
// of its own, which holds the same count of every name.
class PinboardCount {
 public:
  enum Kind { kCount, kCache, kShortCircuit, kAutoCache, kKinds };

  PinboardCount(uint32_t name, Kind kind) : name_(name), kind_(kind) {}

  void operator++() { Table().Raise(name_, kind_); }
  uint32_t load() const { return Table().Sum(name_, kind_); }

 private:
  using CountTable = StripedCounterTable<kKinds>;

  static CountTable& Table() {
    static Immortal<CountTable> counts;
    return *counts;
  }

  const uint32_t name_;
  const Kind kind_;
};

// What calls answered at once raise is split between threads; what waits for a server need not be.
struct PinboardStats {
  explicit PinboardStats(std::string_view name);

  const KnownPinboard known;  // Of the name, which is the same for every call.
  const uint32_t number;      // Names are numbered as they are first asked for.
  // The calls that found their server, however they ended.
  PinboardCount count{number, PinboardCount::kCount};
  std::atomic<uint32_t> error = 0;  // No node gave an answer.
  PinboardCount cache{number, PinboardCount::kCache};
  std::atomic<uint32_t> network = 0;
  PinboardCount short_circuit{number, PinboardCount::kShortCircuit};
  PinboardCount auto_cache{number, PinboardCount::kAutoCache};
  std::atomic<uint64_t> network_ms = 0;  // Spent asking the nodes, with or without success.
};

// The record of that very name, made on first use. It lives until the process ends.
PinboardStats& PinboardStats_For(std::string_view name);

// Adds "pinboards", the records in the order of their names, to the open object.
void PinboardStats_WriteJson(JsonWriter& json);

}  // namespace quorvanta
