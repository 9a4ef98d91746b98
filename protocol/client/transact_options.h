#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvanta {

// What the caller asks of one exchange. Each road reads the options that concern it.
struct ZarnLibTransactOptions {
  static constexpr uint32_t kNoReply = 1;    // Send without waiting.
  static constexpr uint32_t kBroadcast = 2;  // On a grid, the same.
  static constexpr uint32_t kSqlQuery = 4;

  static constexpr size_t kLongestPipeName = 65;

  void Init() { *this = {}; }
  void SetPipeName(std::string_view name) { pipe_name = name.substr(0, kLongestPipeName); }

  uint32_t flags = 0;
  int32_t timeout_ms = -1;  // For a grid. Negative is the road's own.

  // For the query-exchange service.
  std::array<uint8_t, 40> routing_words{};
  int32_t time_limit_ms = 0;  // 0 is none.
  uint32_t request_value = 0;
  std::string key;
  bool may_use_service_pipe = false;

  // The full name of the caller's own pipe. It is the last resort but one, unless it is preferred:
  // then only a proxy comes before it.
  std::string pipe_name;
  bool prefer_pipe = false;
};

}  // namespace quorvanta
