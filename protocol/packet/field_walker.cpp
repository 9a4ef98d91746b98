#include "protocol/packet/field_walker.h"

#include "foundation/text/ascii.h"
#include "foundation/value/wire_fields.h"

namespace quorvanta {
namespace {

std::optional<ZarnField> TakeAnyField(ByteReader& reader, int depth);

std::optional<size_t> FixedSizeOf(FieldType type) {
  if (const char letter = static_cast<char>(type); IsUpper(letter)) return letter - 'A';
  switch (type) {
    case FieldType::PackedDate:
    case FieldType::Fixed4:
      return sizeof(uint32_t);
    case FieldType::Int64:
    case FieldType::Double:
    case FieldType::Fixed8:
      return sizeof(uint64_t);
    case FieldType::DateTime:
      return kUtcTimeFieldSize;
    case FieldType::Fixed16:
      return sizeof(Guid);
    case FieldType::Fixed32:
      return sizeof(Fixed32);
    default:
      return std::nullopt;
  }
}

std::optional<ByteSpan> TakeValue(ByteReader& reader, FieldType type) {
  if (type == FieldType::Text || type == FieldType::Raw) return reader.TakeCounted<uint32_t>();
  if (type == FieldType::ShortText) return reader.TakeCounted<uint8_t>();
  const std::optional<size_t> size = FixedSizeOf(type);
  return size ? reader.Take(*size) : std::nullopt;
}

// The bytes behind a length word that also counts `overhead` bytes already read.
std::optional<ByteSpan> TakeEnclosed(ByteReader& reader, uint32_t overhead) {
  const std::optional<uint32_t> length = reader.Read<uint32_t>();
  return length && *length >= overhead ? reader.Take(*length - overhead) : std::nullopt;
}

std::optional<ByteSpan> TakeCounted(ByteReader& reader, bool long_form) {
  return long_form ? reader.TakeCounted<uint32_t>() : reader.TakeCounted<uint8_t>();
}

std::optional<ZarnField> TakePlain(ByteReader& reader, FieldType type, bool long_form) {
  std::optional<FieldId> id;
  if (long_form) {
    id = reader.Read<uint32_t>();
  } else {
    id = reader.Read<uint8_t>();
  }
  const std::optional<ByteSpan> data = id ? TakeValue(reader, type) : std::nullopt;
  if (!data) return std::nullopt;
  return ZarnField{*id, type == FieldType::ShortText ? FieldType::Text : type, *data};
}

std::optional<ZarnField> TakeTyped(ByteReader& reader, bool long_form) {
  const std::optional<ByteSpan> data = TakeCounted(reader, long_form);
  const std::optional<TypedField> typed = data ? ParseTypedField(*data) : std::nullopt;
  if (!typed) return std::nullopt;
  return ZarnField{typed->id, FieldType::Typed, *data};
}

std::optional<ZarnField> TakeDecimal(ByteReader& reader) {
  const ByteSpan start = reader.Rest();
  const std::optional<PackedDecimal> decimal = ReadPackedDecimal(reader);
  if (!decimal) return std::nullopt;
  return ZarnField{decimal->id, FieldType::Decimal,
                   start.first(start.size() - reader.Rest().size())};
}

std::optional<ZarnField> TakeGroup(ByteReader& reader) {
  const std::optional<FieldId> id = reader.Read<FieldId>();
  const std::optional<ByteSpan> fields = id ? TakeEnclosed(reader, kGroupOverhead) : std::nullopt;
  if (!fields) return std::nullopt;
  return ZarnField{*id, FieldType::Group, *fields};
}

std::optional<ZarnField> TakeEmbedded(ByteReader& reader) {
  const std::optional<ZarnPacket> packet = TakePacket(reader);
  if (!packet) return std::nullopt;
  return ZarnField{kEmbeddedPacketId, FieldType::Packet, *packet};
}

std::optional<NamedListEntry> TakeListEntry(ByteReader& reader, int depth) {
  const std::optional<uint8_t> tag = reader.Read<uint8_t>();
  if (!tag) return std::nullopt;
  if (*tag == kValueEntry) {
    const std::optional<ZarnField> value = TakeAnyField(reader, depth);
    if (!value) return std::nullopt;
    return NamedListEntry{.tag = *tag, .value = value};
  }
  const std::optional<ByteSpan> name = TakeCounted(reader, *tag & kLongFormBit);
  if (!name) return std::nullopt;
  return NamedListEntry{.tag = *tag, .name = AsText(*name)};
}

std::optional<ZarnField> TakeNamedList(ByteReader& reader, int depth) {
  const std::optional<ByteSpan> entries = TakeEnclosed(reader, sizeof(uint32_t));
  if (!entries || depth >= kMaxPacketNesting) return std::nullopt;

  ZarnField field{.type = FieldType::NamedList};
  std::string_view name;
  for (ByteReader rest(*entries); !rest.AtEnd();) {
    const std::optional<NamedListEntry> entry = TakeListEntry(rest, depth + 1);
    if (!entry) return std::nullopt;
    if (entry->value) field = *entry->value;
    if (name.empty() && (entry->tag & ~kLongFormBit) == kNameEntry) name = entry->name;
  }
  field.list_entries = *entries;
  field.name = name;
  return field;
}

std::optional<ZarnField> TakeUnwrapped(ByteReader& reader, uint8_t type_byte, int depth) {
  const bool long_form = type_byte & kLongFormBit;
  const auto type = static_cast<FieldType>(type_byte & ~kLongFormBit);
  if (long_form && !HasLongForm(type)) return std::nullopt;
  switch (type) {
    case FieldType::Marker:
      return ZarnField{};
    case FieldType::Typed:
      return TakeTyped(reader, long_form);
    case FieldType::Decimal:
      return TakeDecimal(reader);
    case FieldType::Group:
      return TakeGroup(reader);
    case FieldType::Packet:
      return TakeEmbedded(reader);
    case FieldType::NamedList:
      return TakeNamedList(reader, depth);
    default:
      return TakePlain(reader, type, long_form);
  }
}

std::optional<ZarnField> TakeAnyField(ByteReader& reader, int depth) {
  // A chain of wrappers, however long, does no more than one.
  bool wrapped = false;
  std::optional<uint8_t> type_byte;
  while ((type_byte = reader.Read<uint8_t>()) == static_cast<uint8_t>(FieldType::Wrapper)) {
    wrapped = true;
  }
  if (!type_byte) return std::nullopt;

  std::optional<ZarnField> field = TakeUnwrapped(reader, *type_byte, depth);
  if (field && wrapped && !field->IsWrapped()) {
    field->wrapped_id = field->id;
    field->id = kWrappedFieldId;
  }
  return field;
}

}  // namespace

std::optional<ZarnField> ZarnLibDecoder_NextField(ByteReader& fields) {
  ByteReader ahead = fields;
  std::optional<ZarnField> field = TakeAnyField(ahead, 0);
  if (field) fields = ahead;
  return field;
}

std::optional<NamedListEntry> NextListEntry(ByteReader& entries) {
  ByteReader ahead = entries;
  std::optional<NamedListEntry> entry = TakeListEntry(ahead, 0);
  if (entry) entries = ahead;
  return entry;
}

std::optional<ZarnField> FindField(ByteSpan fields, FieldId id, size_t occurrence) {
  for (const ZarnField& field : FieldRange(fields)) {
    if (field.id == id && field.HasData() && occurrence-- == 0) return field;
  }
  return std::nullopt;
}

bool IsEmbeddedPacket(const ZarnField& field, std::string_view verb) {
  return field.type == FieldType::Packet && (verb.empty() || VerbOf(field.data) == verb);
}

}  // namespace quorvanta
