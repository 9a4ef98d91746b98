#include "protocol/transport/query_exchange/address.h"

#include "protocol/packet/field_values.h"
#include "protocol/transport/query_exchange/request.h"

namespace quorvanta {
namespace {

constexpr FieldId kPlaceField = 1;
enum class Place { Unknown = 0, NextPacket = 1, InBlock = 2 };

ByteSpan RecordedPayload(const QueryExchangeBlock& block) {
  ByteReader reader({reinterpret_cast<const uint8_t*>(&block), sizeof block});
  if (!reader.Take(block.head.payload_offset)) return {};
  return reader.Take(block.head.payload_length).value_or(ByteSpan());
}

ByteSpan PayloadIn(const QueryExchangeBlock& block) {
  if (block.head.reply_is_empty) return {};
  const ByteSpan fields =
      ByteReader(block.reply_fields).Take(block.reply_length).value_or(ByteSpan());
  Place place = Place::Unknown;
  for (const ZarnField& field : FieldRange(fields)) {
    if (field.id == kPlaceField) place = Place{ZarnLibField_GetLong(field)};
    if (place == Place::InBlock) return RecordedPayload(block);
    if (place == Place::NextPacket && IsEmbeddedPacket(field)) return field.data;
  }
  return {};
}

}  // namespace

void QueryExchangeAddress::Bind(const QueryExchangeRequest& request) {
  const ZarnLibClient* const reply = request.Answer().reply.get();
  payload_ = reply ? reply->GetTxBuffer() : PayloadIn(request.Block());
}

}  // namespace quorvanta
