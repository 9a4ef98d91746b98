// The keywords of the table metadata text. All of them match in any case. What the bits mean is the
// server's business.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvanta {

// The flag of the word "no": the table or field is not to be created.
inline constexpr uint32_t kMetaFlagNo = 0x4000000;

// What the known words come to, and the others.
struct ParsedWords {
  uint32_t value = 0;
  std::vector<std::string> unknown;
};

// Digits, with or without a minus sign.
bool IsMetaNumber(std::string_view text);

// Lists with commas or blanks between the words. In flags, "if(" and all behind it is a condition
// for the server, and ignored.
ParsedWords ZarnLibMeta_ParseFlags(std::string_view text);
ParsedWords ZarnLibMeta_ParsePk(std::string_view text);

// One word. Any other text is unknown, and gives the number that it begins with.
ParsedWords ZarnLibMeta_ParseDataType(std::string_view text);

// Lists with commas between the words, or a number that is not 0.
ParsedWords ZarnLibMeta_ParseResidence(std::string_view text);
ParsedWords ZarnLibMeta_ParseUpdateFlags(std::string_view text);

// A number, or presets and areas with their rights: "ss(RIED) hos(R)".
uint32_t ZarnLibMeta_ParseAccess(std::string_view text);

}  // namespace quorvanta
