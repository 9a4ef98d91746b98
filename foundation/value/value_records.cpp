#include "foundation/value/value_records.h"

#include "foundation/text/json.h"
#include "foundation/text/string_printf.h"

namespace quorvanta {
namespace {

constexpr struct {
  std::string_view name;
  int32_t ZarnLibValueHint::*member;
} kHintMembers[] = {
    {"dt", &ZarnLibValueHint::dt},
    {"uom", &ZarnLibValueHint::uom},
    {"ds", &ZarnLibValueHint::ds},
};

}  // namespace

ZarnLibValueHint ZarnLibValueHint_FromJson(std::string_view text) {
  ZarnLibValueHint hint;
  JsonDocument document;
  if (!ParseJson(text, document)) return hint;
  for (const auto& [name, member] : kHintMembers) {
    const JsonValue* const value = FindMember(document, name);
    if (value && value->IsInt()) hint.*member = value->GetInt();
  }
  return hint;
}

std::string ZarnLibValueHint_ToJson(const ZarnLibValueHint& hint) {
  JsonWriter writer;
  writer.StartObject();
  for (const auto& [name, member] : kHintMembers) writer.Member(name, hint.*member);
  writer.EndObject();
  return writer.Text();
}

std::string ZarnLibTypeMap_ToString(const ZarnLibTypeMap& map) {
  return StringPrintf("Pdt=%d Ldt=%d Pf=%d Lf=%d Len=%d 4=%8.8x", map.physical_type,
                      map.logical_type, map.physical_flags, map.logical_flags, map.length,
                      map.flags);
}

}  // namespace quorvanta
