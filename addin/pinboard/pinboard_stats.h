// How the calls of each pinboard were answered. Any thread may call anything here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace quorvanta {

class JsonWriter;

struct PinboardStats {
  std::atomic<uint32_t> count = 0;  // The calls that found their server, however they ended.
  std::atomic<uint32_t> error = 0;  // No node gave an answer.
  std::atomic<uint32_t> cache = 0;
  std::atomic<uint32_t> network = 0;
  std::atomic<uint32_t> short_circuit = 0;
  std::atomic<uint32_t> auto_cache = 0;
  std::atomic<uint64_t> network_ms = 0;  // Spent asking the nodes, with or without success.
};

// The record of that very name, made on first use. It lives until the process ends.
PinboardStats& PinboardStats_For(std::string_view name);

// Adds "pinboards", the records in the order of their names, to the open object.
void PinboardStats_WriteJson(JsonWriter& json);

}  // namespace quorvanta
