// The TCP host: a road that the add-in never takes.
// All that the maker of a host says about it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/system/clock.h"
#include "protocol/packet/wire_format.h"

namespace quorvanta {

struct ZarnLibGrid;

struct MailRecord {
  std::string server;
  uint16_t port = 0;  // 0 is the mail service's own.
  std::string sender;
  std::string recipient;
};

// One place where requests can go. A folder of definitions comes before any server; mail and then a
// file are used only when no entry names a server.
struct HostEntry {
  std::string name;  // A host name or a dotted IPv4 address.
  uint16_t port = 0;

  std::string definitions_pattern;  // A path whose last part may hold wildcards.
  std::optional<MailRecord> mail;
  std::string file_path;  // Requests are appended to it.
};

// The secrets of a host. The numbered members travel in the login field of their number.
struct SecurityRecord {
  std::string key;  // Without one nothing is scrambled.
  uint16_t key_number = 0;

  std::optional<std::string> login_text_1;
  std::string login_text_2;
  std::string login_text_3;
  std::string login_text_20;
  int32_t login_value_19 = 0;
  Fixed32 pre_login_block{};

  // What the server looks for in the filler of a scrambled login.
  std::array<char, 2> filler_marker{'Q', 'z'};
};

struct HostLimits {
  Milliseconds connect = std::chrono::seconds(15);
  Milliseconds probe_answer = std::chrono::seconds(30);
  Milliseconds stalled_send = std::chrono::seconds(40);
  Milliseconds silence = std::chrono::minutes(10);  // For a client without a time-out of its own.
  Milliseconds whole_reply = std::chrono::hours(1);
  Milliseconds grid_answer = std::chrono::seconds(30);
  uint32_t largest_record = 1 << 30;
};

enum class ProtocolLevel : int32_t { Unknown = 0, Two = 2, Three = 3 };

struct HostSettings {
  std::vector<HostEntry> entries;                // Servers are tried in this order.
  ProtocolLevel level = ProtocolLevel::Unknown;  // Unknown asks the server.

  std::optional<std::string> login_text_1;
  std::optional<std::string> login_text_5;
  int32_t login_value_9 = 0;
  std::optional<SecurityRecord> security;

  ZarnLibGrid* grid = nullptr;  // Asked before all entries. It must outlive the host.
  bool trace = false;
  HostLimits limits{};
};

}  // namespace quorvanta
