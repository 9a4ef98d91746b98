#pragma once

#include <string>
#include <string_view>

#include "tests/support/control_connection.h"

namespace quorvanta::test {

// The bytes of a program or library with an Authenticode signature added, by a new certificate for
// `publisher` under the root that the tests trust. The tools for that run on the host.
inline std::string SignedBy(std::string_view publisher, std::string_view image) {
  const auto write_members = [&](JsonWriter& writer) { writer.Member("publisher", publisher); };
  return ControlConnection().Call("sign", write_members, image).payload;
}

}  // namespace quorvanta::test
