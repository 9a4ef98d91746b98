// Copying the fields of another packet into a data set.
#include "protocol/client/client_decoder.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {
namespace {

bool HasBody(const ZarnField& field) {
  return IsEmbeddedPacket(field) ? !FieldsOf(field.data).empty() : field.HasData();
}

void CopyField(const ZarnField& field, ZarnLibClient& target) {
  if (field.IsWrapped()) target.AddField(kNoFieldId, FieldType::Wrapper, {});
  target.AddField(field.wrapped_id.value_or(field.id), field.type, field.data);
}

}  // namespace

void ZarnLibClient::AddDataSet(const ZarnLibClient* other) {
  if (GetTxLength() == 0) BeginPacket(kDataSetVerb);
  for (ZarnLibClientDecoder decoder(other); decoder.NextField();) {
    if (HasBody(decoder.Field())) CopyElements(decoder, /*as_list=*/true);
  }
}

void ZarnLibClient::CopyElements(const ZarnLibClientDecoder& decoder, bool as_list) {
  const ByteSpan elements = FieldsOf(decoder.Record().GetTxBuffer());
  if (!as_list || elements.empty()) return CopyField(decoder.Field(), *this);

  // The id of an element is the first byte of the entry that it becomes.
  BeginNamedField();
  for (const ZarnField& element : FieldRange(elements)) {
    if (element.id == kValueEntry) {
      AddValueEntry();
      CopyField(decoder.Field(), *this);
    } else if (element.id <= UINT8_MAX && element.HasData()) {
      AddNameEntry(static_cast<uint8_t>(element.id), AsText(element.data));
    }
  }
  EndNamedField();
}

}  // namespace quorvanta
