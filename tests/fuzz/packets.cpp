// The field walker and the validity check.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/value/wire_fields.h"
#include "protocol/packet/field_walker.h"
#include "protocol/packet/packet_validity.h"
#include "protocol/packet/sub_packet_index.h"
#include "tests/fuzz/checks.h"
#include "tests/support/wire_bytes.h"

namespace quorvanta::test {
namespace {

// Whoever converts a field goes by its type alone.
bool HoldsWhatItsTypeSays(const ZarnField& field) {
  ByteReader data(field.data);
  switch (field.type) {
    case FieldType::Int32:
    case FieldType::PackedDate:
      return field.data.size() == sizeof(int32_t);
    case FieldType::Int64:
    case FieldType::Money:
    case FieldType::Double:
      return field.data.size() == sizeof(int64_t);
    case FieldType::DateTime:
      return ParseUtcTime(field.data).has_value();
    case FieldType::Typed: {
      const std::optional<TypedField> typed = ParseTypedField(field.data);
      return typed && LiesIn(typed->value, field.data);
    }
    case FieldType::Decimal: {
      const std::optional<PackedDecimal> decimal = ReadPackedDecimal(data);
      return decimal && data.AtEnd() && !decimal->Text().empty();
    }
    case FieldType::Packet:
      return TakePacket(data) && data.AtEnd();
    default:
      return field.type != FieldType::ShortText && field.type != FieldType::Wrapper;
  }
}

void CheckEntry(const NamedListEntry& entry, ByteSpan taken) {
  REQUIRE(LiesIn(AsBytes(entry.name), taken));
  REQUIRE(!entry.value || (LiesIn(entry.value->data, taken) && HoldsWhatItsTypeSays(*entry.value)));
}

void CheckField(const ZarnField& field, ByteSpan taken) {
  REQUIRE(LiesIn(field.data, taken) && LiesIn(field.list_entries, taken));
  REQUIRE(LiesIn(AsBytes(field.name), field.list_entries));
  REQUIRE(HoldsWhatItsTypeSays(field));
  REQUIRE(field.HasData() || field.data.empty());

  ByteReader entries(field.list_entries);
  while (!entries.AtEnd()) REQUIRE(ReadChecked(entries, NextListEntry, CheckEntry));
}

struct Walk {
  bool whole = true;  // It met no damage, and no field without data outside a group.
  int depth = 0;      // Of the innermost packet or group.
};

// Goes to any depth, which the fuzzer's short inputs allow.
Walk WalkAll(ByteSpan fields, FieldType container) {
  Walk walk;
  ByteReader rest(fields);
  while (const auto field = ReadChecked(rest, ZarnLibDecoder_NextField, CheckField)) {
    walk.whole &= field->HasData() || container == FieldType::Group;
    const bool is_packet = field->type == FieldType::Packet;
    if (!is_packet && field->type != FieldType::Group) continue;
    const Walk inner = WalkAll(is_packet ? FieldsOf(field->data) : field->data, field->type);
    walk = {walk.whole && inner.whole, std::max(walk.depth, inner.depth + 1)};
  }
  walk.whole &= rest.AtEnd();
  return walk;
}

// True for a well-formed packet.
bool CheckValidity(ByteSpan bytes) {
  const Walk walk = WalkAll(FieldsOf(bytes), FieldType::Packet);
  const bool is_one_packet =
      bytes.size() >= kPacketHeaderSize && LengthWordOf(bytes) == bytes.size();
  const bool well_formed = IsWellFormedPacket(bytes);
  REQUIRE(well_formed == (is_one_packet && walk.whole && walk.depth <= kMaxPacketNesting));
  return well_formed;
}

// Asks from the last to the first, and for one too many.
void CheckIndex(ByteSpan fields, std::string_view verb, SubPacketIndex& index) {
  std::vector<ByteSpan> packets;
  for (const ZarnField& field : FieldRange(fields)) {
    if (IsEmbeddedPacket(field, verb)) packets.push_back(field.data);
  }
  for (size_t n = packets.size(); n-- > 0;) {
    REQUIRE(IsSameView(index.Find(fields, verb, n).value_or(ByteSpan()), packets[n]));
  }
  REQUIRE(!index.Find(fields, verb, packets.size()));
}

// A copy without a byte to spare, so that AddressSanitizer sees a read behind it.
bool CheckAsPacketOf(const std::string& fields) {
  const std::string packet = WirePacket("DATS", fields);
  return CheckValidity(std::vector<uint8_t>(packet.begin(), packet.end()));
}

std::string InPacket(const std::string& fields) { return "+" + WirePacket("DATC", fields); }

std::string InNamedList(const std::string& field) {
  const std::string entries = char{kValueEntry} + field;
  return "*" + WireWord(sizeof(uint32_t) + entries.size()) + entries;
}

// The fuzzer would hardly get dozens of length words right, so the limit is brought to it.
void CheckAtNestingLimit(const std::string& fields) {
  for (const auto enclose : {InPacket, InNamedList}) {
    std::string nested = fields;
    for (int depth = 0; depth < kMaxPacketNesting; ++depth) nested = enclose(nested);
    CheckAsPacketOf(nested);
    REQUIRE(!IsWellFormedPacket(AsBytes(WirePacket("DATS", enclose(nested)))));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMostBytesToNest = 16;  // Room for one more level. Nesting is slow.
  const ByteSpan bytes(data, size);
  const std::string fields(AsText(bytes));

  CheckValidity(bytes);
  if (CheckAsPacketOf(fields) && size <= kMostBytesToNest) CheckAtNestingLimit(fields);

  SubPacketIndex index;
  for (const std::string_view verb : {"DATC", ""}) CheckIndex(bytes, verb, index);
  return 0;
}

}  // namespace quorvanta::test
