#pragma once

#include <cstdint>
#include <string>

namespace quorvanta {

// How one exchange went. A server may also send a status and codes that have no name here.
struct ZarnLibRequestResult {
  static constexpr int32_t kNoConnection = 1;
  static constexpr int32_t kRequestFailed = 3;
  static constexpr int32_t kNoTransport = 4;

  // The error codes of a host.
  static constexpr int32_t kNoSocketCode = 9000000;
  static constexpr int32_t kNoServerCode = 9000001;
  static constexpr int32_t kNoReplyCode = 9000002;

  bool IsError() const { return status != 0 || fourth_code != 0; }

  void Init() { *this = {}; }

  // Forgets the failure, but not what the HTTP server answered.
  void Clear() { *this = {.http_status = http_status, .response_headers = response_headers}; }

  std::string where;  // The operation that failed.
  std::string what;   // The step of it.
  std::string detail;

  int http_status = 0;
  std::wstring response_headers;

  int32_t status = 0;
  int32_t error_code = 0;
  int32_t detail_code = 0;
  int32_t fourth_code = 0;
};

}  // namespace quorvanta
