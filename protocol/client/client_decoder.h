#pragma once

#include <cstdint>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/packet/field_values.h"

namespace quorvanta {

// Steps through the fields of a client's request, which must not change meanwhile. Belongs to one
// thread.
class ZarnLibClientDecoder {
 public:
  // A null client has no fields.
  explicit ZarnLibClientDecoder(const ZarnLibClient* packet);

  // False at the end, or at damage. Markers are passed over.
  bool NextField();

  const ZarnField& Field() const { return field_; }
  ZarnLibValue Value() const { return ZarnLibDecoder_FieldValue(field_); }
  int32_t GetLong() const { return ZarnLibField_GetLong(field_); }

  // Its request is the named list that the field came from, as a "META" packet, or else the packet
  // that the field embeds. It is empty for any other field.
  const ZarnLibClient& Record() const { return record_; }

 private:
  ByteReader unread_;
  ZarnField field_;
  ZarnLibClient record_;
};

}  // namespace quorvanta
