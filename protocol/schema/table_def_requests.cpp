// How a table definition is asked of a server.
#include "protocol/packet/field_values.h"
#include "protocol/schema/meta_fields.h"
#include "protocol/schema/table_def.h"
#include "protocol/schema/table_id.h"
#include "protocol/transport/host/zarn_lib_host.h"

namespace quorvanta {
namespace {

// The fields of a "DMET" request.
constexpr FieldId kNameField = 10;
constexpr uint8_t kIdField = 14;
constexpr FieldId kFlagsField = 20;

constexpr int32_t kUsualFlags = 16;

ZarnLibClient BeginMetaRequest(ZarnLibHost* host, uint32_t endpoint_id) {
  ZarnLibClient client(host);
  client.Route().endpoint_id = endpoint_id;
  client.BeginPacket("DMET");
  return client;
}

void AddFlags(ZarnLibClient& client, int32_t extra_flags, int32_t flags) {
  client.AddLong(kFlagsField, flags != 0 ? flags : kUsualFlags);
  if (extra_flags != 0) client.AddLong(kFlagsField, extra_flags);
}

void SetOwnField(ZarnLibTableDef& table, const ZarnField& field) {
  using namespace table_field;
  if (field.id == kGlobalId) table.global_id = TableIdIn(field.data).value_or(table.global_id);
  if (field.id == kName) table.name = AsText(field.data);
  if (field.id == kNumber21) table.number_21 = ZarnLibField_GetLong(field);
}

// False for a record that says nothing of a table.
bool ReadReplyRecord(ByteSpan record, ZarnLibTableDef& table) {
  const bool is_table = VerbOf(record) == ZarnLibTableDef::kVerb;
  if (!is_table && VerbOf(record) != kArrayVerb) return false;
  for (const ZarnField& field : FieldRange(FieldsOf(record))) {
    if (IsEmbeddedPacket(field)) {
      table.DecodeFields(field.data);
    } else if (is_table) {
      SetOwnField(table, field);
    }
  }
  return true;
}

}  // namespace

bool ZarnLibTableDef::RequestMetaById(const Fixed32& id, ZarnLibHost* host, int32_t extra_flags,
                                      int32_t flags) {
  global_id = id;
  ZarnLibClient client = BeginMetaRequest(host, owner_id);
  client.AddFixed32(kIdField, global_id);
  AddFlags(client, extra_flags, flags);
  return RunMetaRequest(client);
}

bool ZarnLibTableDef::RequestMetaByName(std::string_view table_name, ZarnLibHost* host,
                                        int32_t extra_flags, int32_t flags) {
  name = table_name;
  ZarnLibClient client = BeginMetaRequest(host, owner_id);
  client.AddString(kNameField, name);
  AddFlags(client, extra_flags, flags);
  return RunMetaRequest(client);
}

bool ZarnLibTableDef::RunMetaRequest(ZarnLibClient& client) {
  ZarnLibRequestResult result;
  if (client.Transact(&result) == 0 || result.IsError()) return false;

  bool answered = false;
  ByteReader reply(client.GetRxBuffer());
  while (const std::optional<ByteSpan> record = TakePacket(reply)) {
    if (!ReadReplyRecord(*record, *this)) break;
    answered = true;
  }
  // Without an answer the host keeps the definition that it has.
  if (ZarnLibHost* const host = client.Route().host; host && answered) {
    ZarnLibList_Push(*host, Copy());
  }
  return answered;
}

}  // namespace quorvanta
