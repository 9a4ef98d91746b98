#include "foundation/text/ascii.h"
#include "protocol/client/zarn_lib_client.h"

namespace quorvanta {

void ZarnLibClient::WriteNamed(std::string_view name, std::invocable auto write_field) {
  if (options_.plain) return write_field();
  BeginNamedField();
  AddNameEntry(kNameEntry, name);
  AddValueEntry();
  write_field();
  EndNamedField();
}

void ZarnLibClient::AddNamedLong(FieldId id, std::string_view name, int32_t value) {
  WriteNamed(name, [&] { AddLong(id, value); });
}

void ZarnLibClient::AddNamedDouble(FieldId id, std::string_view name, double value) {
  WriteNamed(name, [&] { AddDouble(id, value); });
}

void ZarnLibClient::AddNamedDateTime(FieldId id, std::string_view name,
                                     const SYSTEMTIME& utc_time) {
  WriteNamed(name, [&] { AddDateTime(id, utc_time); });
}

void ZarnLibClient::AddNamedBytes(FieldId id, std::string_view name, ByteSpan bytes) {
  WriteNamed(name, [&] { AddBytes(id, bytes); });
}

void ZarnLibClient::AddNamedString(FieldId id, std::string_view name, std::string_view text) {
  AddNamedBytes(id, name, AsBytes(text));
}

void ZarnLibClient::AddNamedString(FieldId id, std::string_view name, const char* text) {
  AddNamedString(id, name, ViewOf(text));
}

void ZarnLibDecoder_CopyNamedList(const ZarnField& field, ZarnLibClient& meta) {
  constexpr FieldId kValueField = 1;
  constexpr FieldId kValueIdField = 256;

  meta.Reset();
  meta.BeginPacket("META");
  ByteReader entries(field.list_entries);
  while (const std::optional<NamedListEntry> entry = NextListEntry(entries)) {
    if (const std::optional<ZarnField>& value = entry->value) {
      meta.AddLong(kValueIdField, static_cast<int32_t>(value->id));
      meta.AddField(kValueField, value->type, value->data);
    } else {
      meta.AddString(entry->tag, entry->name);
    }
  }
}

}  // namespace quorvanta
