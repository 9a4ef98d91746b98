#include "protocol/transport/routing_key.h"

#include "foundation/text/ascii.h"
#include "protocol/packet/field_values.h"
#include "protocol/packet/field_walker.h"

namespace quorvanta {
namespace {

std::string KeyBy(const RoutingKeyRule& rule, ByteSpan fields) {
  if (rule.text_field != kNoFieldId) {
    const std::optional<ZarnField> field = FindField(fields, rule.text_field);
    return field ? std::string(BeforeNul(AsText(field->data))) : std::string();
  }
  std::string key;
  for (const FieldId id : rule.number_fields) {
    if (id == kNoFieldId) break;
    if (!key.empty()) key += rule.separator;
    const std::optional<ZarnField> field = FindField(fields, id);
    key += std::to_string(field ? ZarnLibField_GetLong(*field) : 0);
  }
  return key;
}

}  // namespace

std::string RoutingKeyOf(ByteSpan request, std::span<const RoutingKeyRule> rules, size_t longest) {
  for (const RoutingKeyRule& rule : rules) {
    if (rule.verb != VerbOf(request)) continue;
    const std::string key = KeyBy(rule, FieldsOf(request));
    if (!key.empty()) return key.substr(0, longest);
  }
  return {};
}

}  // namespace quorvanta
