/*
 * Keeps one record for each pinboard name in a map shared by the whole process, and writes the
 * records out as JSON. The first request for a name makes its record, whose number then tells the
 * striped counters which counts are its own.
 */
#include "addin/pinboard/pinboard_stats.h"

#include <string>

#include "foundation/sync/growing_map.h"
#include "foundation/system/immortal.h"
#include "foundation/text/json.h"

namespace quorvanta {
namespace {

using StatsByName = GrowingMap<std::string, PinboardStats>;

StatsByName& TheStats() {
  static Immortal<StatsByName> stats;
  return *stats;
}

}  // namespace

// Made under the map's lock, once for each name.
PinboardStats::PinboardStats(std::string_view name)
    : known(KnownPinboardOf(name)), number([] {
        // Shared by all records, so the first one made gets 0, the next 1.
        static constinit std::atomic<uint32_t> named = 0;
        return named++;
      }()) {}

// The name is passed twice, as the map's key and for the constructor of a new record.
PinboardStats& PinboardStats_For(std::string_view name) { return TheStats().FindOrAdd(name, name); }

// Counters are read one by one while calls may raise them, so the figures need not belong to one
// moment.
void PinboardStats_WriteJson(JsonWriter& json) {
  json.StartObject("pinboards");
  TheStats().ForEach([&json](std::string_view name, const PinboardStats& stats) {
    json.StartObject(name);
    json.Member("count", stats.count.load());
    json.Member("error", stats.error.load());
    json.Member("cache", stats.cache.load());
    json.Member("network", stats.network.load());
    json.Member("shortcircuit", stats.short_circuit.load());
    json.Member("autocache", stats.auto_cache.load());
    json.Member("cachems", 0);  // A cached answer is too quick to time.
    json.Member("networkms", stats.network_ms.load());
    json.EndObject();
  });
  json.EndObject();
}

}  // namespace quorvanta
