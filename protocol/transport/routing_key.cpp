#include "protocol/transport/routing_key.h"

#include "foundation/text/ascii.h"
#include "protocol/packet/field_values.h"

namespace quorvanta {
namespace {

std::string KeyBy(const RoutingKeyRule& rule, ByteSpan fields) {
  if (rule.text_field != kNoFieldId) {
    return std::string(BeforeNul(AsText(FindFieldData(fields, rule.text_field))));
  }
  std::string key;
  for (const FieldId id : rule.number_fields) {
    if (id == kNoFieldId) break;
    if (!key.empty()) key += rule.separator;
    key += std::to_string(FindFieldLong(fields, id));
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
