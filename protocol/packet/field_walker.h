// The walker under every reader, renderer and decoder of packets. Whatever the bytes claim, it
// reads none outside those it was given, always moves on, and recurses only to a fixed depth.
#pragma once

#include <iterator>
#include <optional>
#include <string_view>

#include "protocol/packet/wire_format.h"

namespace quorvanta {

// One field, as a view into the bytes that were walked. A named list stands for its last value, and
// a wrapper for the field inside it.
struct ZarnField {
  // False for a marker, and for a named list that has no value.
  bool HasData() const { return type != FieldType::Marker && type != FieldType::NamedList; }
  bool IsWrapped() const { return wrapped_id.has_value(); }

  FieldId id = kNoFieldId;
  FieldType type = FieldType::Marker;
  ByteSpan data;  // Of a group its fields, of an embedded packet all of it.

  std::optional<FieldId> wrapped_id;  // The id that a wrapper hides.
  ByteSpan list_entries;              // Of the named list that the field came from, if any.
  std::string_view name;              // The first name in that list.
};

// Takes the next field off `fields`. Nothing, with nothing taken, at the end or at damage: an
// unknown type, or a length that does not fit.
std::optional<ZarnField> ZarnLibDecoder_NextField(ByteReader& fields);

struct NamedListEntry {
  uint8_t tag = 0;  // The entry's first byte.
  std::string_view name;
  std::optional<ZarnField> value;  // Absent in a name entry.
};

// The same for the entries of a named list.
std::optional<NamedListEntry> NextListEntry(ByteReader& entries);

// The fields up to the end or the first damage:
//
//   for (const ZarnField& field : FieldRange(FieldsOf(packet))) ...
class FieldRange {
 public:
  class Iterator {
   public:
    explicit Iterator(ByteSpan fields) : rest_(fields), field_(ZarnLibDecoder_NextField(rest_)) {}

    const ZarnField& operator*() const { return *field_; }
    void operator++() { field_ = ZarnLibDecoder_NextField(rest_); }
    bool operator==(std::default_sentinel_t) const { return !field_; }

   private:
    ByteReader rest_;
    std::optional<ZarnField> field_;
  };

  explicit FieldRange(ByteSpan fields) : fields_(fields) {}

  Iterator begin() const { return Iterator(fields_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  ByteSpan fields_;
};

// The field with that id, counting occurrences from 0. Looks at the top level only.
std::optional<ZarnField> FindField(ByteSpan fields, FieldId id, size_t occurrence = 0);

// True for an embedded packet with that verb. An empty verb stands for any.
bool IsEmbeddedPacket(const ZarnField& field, std::string_view verb = {});

}  // namespace quorvanta
