// The DNS TXT record that tells what is published on each update channel:
//
//   all:d=240900;r=7|beta:d=241002;r=8.5
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvanta {

// The values of the setting "autoupdatereleasetype".
enum class ReleaseType : int32_t {
  All = 0,
  Dev = 1,
  Alpha = 10,
  Beta = 20,
  LongTerm1 = 101,
  LongTerm2 = 102,
};

// What one channel offers; 0 where it offers nothing.
struct UpdateOffer {
  int32_t build = 0;
  double report_level = 0.0;

  bool operator==(const UpdateOffer&) const = default;
};

// Asks DNS, and blocks until it answers. Empty when there is no such record.
std::string QueryVersionRecord(std::string_view name);

// A release type that is none of the above has no channel, so it is offered nothing.
UpdateOffer ParseVersionRecord(std::string_view text, ReleaseType release_type);

}  // namespace quorvanta
