#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/value/zarn_lib_value.h"
#include "protocol/client/zarn_lib_client.h"
#include "protocol/packet/compact_value.h"

namespace quorvanta {

// One column of a result: a "DATC" packet, whose values are decoded as they are asked for. Reading
// the rows in order, each as often as wanted, walks the column once. Belongs to one thread.
class ZarnLibClientDATC {
 public:
  static constexpr std::string_view kVerb = "DATC";

  ZarnLibClientDATC() = default;
  ZarnLibClientDATC(const ZarnLibClientDATC&) = delete;
  ZarnLibClientDATC& operator=(const ZarnLibClientDATC&) = delete;

  void Load(ZarnPacket packet, Attach how);
  void Load(const ZarnLibClient& client, Attach how);  // Its reply, or else its request.

  ZarnPacket Packet() const { return packet_; }
  std::string_view Name() const { return name_; }

  // The number of rows that the block announces, which only the first of a result has to.
  int32_t AnnouncedRows() const;

  // Each value takes at least one byte.
  size_t MostRows() const { return values_.size(); }

  // None for a row that the column has no value for. A text lasts as long as the packet.
  CompactValue GetCell(size_t row);

  // False from where the column ends. It tells such a row from one that holds no value.
  bool HasRow(size_t row);

  // Leaves `value` as it is for such a row.
  void GetValue(size_t row, ZarnLibValue& value);

 private:
  void Rewind();

  std::string copy_;
  ZarnPacket packet_;
  ByteSpan values_;
  std::string_view name_;

  ByteReader unread_{{}};
  size_t rows_read_ = 0;
  CompactValue last_read_;
};

}  // namespace quorvanta
