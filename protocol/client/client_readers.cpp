#include <algorithm>

#include "protocol/client/zarn_lib_client.h"
#include "protocol/packet/field_values.h"
#include "protocol/packet/packet_validity.h"

namespace quorvanta {
namespace {

ZarnLibValue WireValueOf(const ZarnField& field) {
  ZarnLibValue value;
  value.DecodeWireField(static_cast<char>(field.type), field.data);
  return value;
}

}  // namespace

bool ZarnLibClient::ValidateReply() const {
  return GetTxLength() == 0 || IsWellFormedPacket(GetTxBuffer());
}

bool ZarnLibClient::HasField(FieldId id) const {
  return FindField(FieldsOf(GetTxBuffer()), id).has_value();
}

ByteSpan ZarnLibClient::SearchArea() const {
  const ByteSpan reply_fields = FieldsOf(GetRxBuffer());
  return reply_fields.empty() ? FieldsOf(GetTxBuffer()) : reply_fields;
}

std::optional<ZarnField> ZarnLibClient::GetFieldRaw(FieldId id, size_t n) const {
  return FindField(SearchArea(), id, n);
}

std::optional<int32_t> ZarnLibClient::GetFieldLong(FieldId id, size_t n) const {
  const std::optional<ZarnField> field = GetFieldRaw(id, n);
  if (!field) return std::nullopt;
  return ZarnLibField_GetLong(*field);
}

std::optional<ZarnLibValue> ZarnLibClient::GetFieldValue(FieldId id, size_t n) const {
  const std::optional<ZarnField> field = GetFieldRaw(id, n);
  if (!field) return std::nullopt;
  return WireValueOf(*field);
}

size_t ZarnLibClient::CountFields(FieldId id) const {
  size_t count = 0;
  for (const ZarnField& field : FieldRange(SearchArea())) {
    if (field.id == id && field.HasData()) ++count;
  }
  return count;
}

std::optional<size_t> ZarnLibClient::GetFieldBytes(FieldId id, size_t n,
                                                   std::span<uint8_t> buffer) const {
  std::ranges::fill(buffer, 0);
  const std::optional<ZarnField> field = GetFieldRaw(id, n);
  if (!field) return std::nullopt;
  const size_t count = std::min(field->data.size(), buffer.size());
  std::ranges::copy(field->data.first(count), buffer.begin());
  return count;
}

std::optional<std::string> ZarnLibClient::GetFieldTextAt(FieldId id, size_t n, bool convert) const {
  const std::optional<ZarnField> field = GetFieldRaw(id, n);
  if (!field) return std::nullopt;
  if (convert && field->type != FieldType::Text) return WireValueOf(*field).FormatText();
  return std::string(AsText(field->data));
}

bool ZarnLibClient::AttachTxBuffer(std::string_view verb, size_t n, ZarnLibClient& other,
                                   Attach how) const {
  const std::optional<ZarnPacket> packet = sub_packets_.Find(SearchArea(), verb, n);
  if (packet) other.AttachTxBuffer(*packet, how);
  return packet.has_value();
}

void ZarnLibClient::DecodeStatus(ZarnLibRequestResult& result, ByteSpan fields) {
  enum : FieldId { kStatusField = 1, kErrorCodeField = 2, kDetailCodeField = 3 };
  for (const ZarnField& field : FieldRange(fields)) {
    if (field.id == kStatusField) result.status = ZarnLibField_GetLong(field);
    if (field.id == kErrorCodeField) result.error_code = ZarnLibField_GetLong(field);
    if (field.id == kDetailCodeField) result.detail_code = ZarnLibField_GetLong(field);
  }
}

}  // namespace quorvanta
