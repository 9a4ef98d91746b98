// The small records that hang on a table definition. Their members mean something to the server
// alone, and are named after the fields that bring them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/schema/meta_attributes.h"

namespace quorvanta {

// How a table relates to another.
struct ZarnLibRelationship {
  static constexpr std::string_view kVerb = "DMER";

  void SetField(const ZarnField& field);
  void Decode(ByteSpan record);

  Fixed32 id{};
  std::string text_3;
  int32_t number_4 = 0;
  std::string text_5;
};

// A change record.
struct ZarnLibTVCH {
  static constexpr std::string_view kVerb = "TVCH";

  void Decode(ByteSpan record);

  // Sets `number` when `text_2` is all digits.
  void ParseNumber();

  int32_t number = 0;
  std::string text_2;
  std::string text_3;
  std::string text_4;
  int32_t number_20 = 0;
  int32_t number_21 = 0;
  int32_t number_22 = 0;
  std::string text_30;
  std::optional<ZarnLibMetaAttributes> attributes;
};

}  // namespace quorvanta
