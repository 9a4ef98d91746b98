/*
 * Fills attributes from the fields of a packet; a repeated field overwrites the earlier value.
 * Apart from the name, the keys preset in the two maps decide which ids are accepted.
 */
#include "protocol/schema/meta_attributes.h"

#include "protocol/packet/field_values.h"

namespace quorvanta {

void ZarnLibMetaAttributes::SetField(const ZarnField& field) {
  constexpr FieldId kNameField = 7;
  if (field.id == kNameField) {
    name = AsText(field.data);
  } else if (numbers.contains(field.id)) {
    numbers[field.id] = ZarnLibField_GetLong(field);
  } else if (texts.contains(field.id)) {
    texts[field.id] = AsText(field.data);
  }
}

void ZarnLibMetaAttributes::Decode(ByteSpan packet) {
  for (const ZarnField& field : FieldRange(FieldsOf(packet))) SetField(field);
}

void DecodeAttributes(ByteSpan packet, std::optional<ZarnLibMetaAttributes>& attributes) {
  if (!attributes) attributes.emplace();
  attributes->Decode(packet);
}

}  // namespace quorvanta
