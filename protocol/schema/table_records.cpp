#include "protocol/schema/table_records.h"

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "protocol/packet/field_values.h"
#include "protocol/schema/table_id.h"

namespace quorvanta {

void ZarnLibRelationship::SetField(const ZarnField& field) {
  enum : FieldId { kId = 2, kText3 = 3, kNumber4 = 4, kText5 = 5 };
  if (field.id == kId) id = TableIdIn(field.data).value_or(id);
  if (field.id == kText3) text_3 = AsText(field.data);
  if (field.id == kNumber4) number_4 = ZarnLibField_GetLong(field);
  if (field.id == kText5) text_5 = AsText(field.data);
}

void ZarnLibRelationship::Decode(ByteSpan record) {
  for (const ZarnField& field : FieldRange(FieldsOf(record))) SetField(field);
}

void ZarnLibTVCH::Decode(ByteSpan record) {
  enum : FieldId { kText2 = 2, kText3 = 3, kText4 = 4, kText30 = 30 };
  enum : FieldId { kNumber20 = 20, kNumber21 = 21, kNumber22 = 22 };
  for (const ZarnField& field : FieldRange(FieldsOf(record))) {
    if (field.id == kText2) {
      text_2 = AsText(field.data);
      ParseNumber();
    }
    if (field.id == kText3) text_3 = AsText(field.data);
    if (field.id == kText4) text_4 = AsText(field.data);
    if (field.id == kText30) text_30 = AsText(field.data);
    if (field.id == kNumber20) number_20 = ZarnLibField_GetLong(field);
    if (field.id == kNumber21) number_21 = ZarnLibField_GetLong(field);
    if (field.id == kNumber22) number_22 = ZarnLibField_GetLong(field);
    if (IsEmbeddedPacket(field, ZarnLibMetaAttributes::kVerb)) {
      DecodeAttributes(field.data, attributes);
    }
  }
}

void ZarnLibTVCH::ParseNumber() {
  if (IsDigits(text_2)) number = LeadingInt(text_2);
}

}  // namespace quorvanta
