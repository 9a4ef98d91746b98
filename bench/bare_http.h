#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/system/unique_handle.h"

namespace quorvanta::bench {

// WinHTTP and nothing else, on one connection to a loopback port. It is not HttpConnection because
// that is part of what is measured. Used by one thread at a time.
class BareHttp {
 public:
  explicit BareHttp(uint16_t port);

  // The body of the reply to a GET, or to a POST when there is a `body`. Empty on any failure.
  std::string Fetch(const std::wstring& target, std::string_view body = {});

 private:
  static void CloseInternetHandle(void* handle);
  using InternetHandle = UniqueResource<void*, CloseInternetHandle>;

  const InternetHandle session_;
  const InternetHandle connection_;
};

}  // namespace quorvanta::bench
