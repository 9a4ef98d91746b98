// Of the query exchange and the local agent: roads that the add-in never takes.
// The text by which a local service tells what a request is about. Where it lies in the request
// depends on the verb, and each service has its own table of that.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "protocol/packet/wire_format.h"

namespace quorvanta {

struct RoutingKeyRule {
  std::string_view verb;
  FieldId text_field = kNoFieldId;

  // Without a text field, the key is the numbers in these fields, joined.
  std::array<FieldId, 6> number_fields{};
  char separator = ',';
};

// The first key that a rule for the request's verb finds, cut to `longest`. Empty when none does.
std::string RoutingKeyOf(ByteSpan request, std::span<const RoutingKeyRule> rules, size_t longest);

}  // namespace quorvanta
