#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "protocol/packet/field_walker.h"

namespace quorvanta {

// The attributes of a table, a column or a change record, as a "DMEE" packet brings them. Apart
// from the name they mean something to the server alone, so they go by their field ids.
struct ZarnLibMetaAttributes {
  static constexpr std::string_view kVerb = "DMEE";

  // A field that has no place below is ignored.
  void SetField(const ZarnField& field);
  void Decode(ByteSpan packet);

  std::string name;
  std::map<FieldId, int32_t> numbers = {{20, 1},  {21, 1},  {22, 0}, {23, 0},
                                        {33, 0},  {34, 0},  {40, 0}, {100, 0xFFFFFF},
                                        {111, 1}, {113, 0}, {200, 1}};
  std::map<FieldId, std::string> texts = {{30, ""},  {31, ""},  {50, ""},  {51, ""}, {52, ""},
                                          {112, ""}, {121, ""}, {123, ""}, {300, ""}};
};

// Adds the fields of `packet` to the attributes, which are made on first use.
void DecodeAttributes(ByteSpan packet, std::optional<ZarnLibMetaAttributes>& attributes);

}  // namespace quorvanta
