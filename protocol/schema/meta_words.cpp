#include "protocol/schema/meta_words.h"

#include <span>

#include "foundation/text/fields.h"
#include "foundation/text/number_text.h"

namespace quorvanta {
namespace {

constexpr std::string_view kCommaOrBlank = ", \t";

enum class Effect { Adds, Replaces };

struct Keyword {
  std::string_view word;
  uint32_t value;
  Effect effect = Effect::Adds;
};

constexpr Keyword kFlags[] = {
    {"always", 0x1},
    {"all", 0x1},
    {"required", 0x1},
    {"lane", 0x100},
    {"ss", 0x400},
    {"hospeer", 0x800},
    {"hos", 0x1000},
    {"multichain", 0x2000},
    {"tabext", 0x10000},
    {"table_extension", 0x10000},
    {"ondemand", 0x1000000},
    {"allfields", 0x2000000},
    {"no", kMetaFlagNo, Effect::Replaces},
    {"notmesh", 0x8000000, Effect::Replaces},
    {"meshdb", 0x10000000},
    {"iftableexists", 0x20000000},
    {"backpopulate", 0x40000000},
    {"backpop", 0x40000000},
};

constexpr Keyword kPrimaryKeyWords[] = {{"yes", 1}, {"only", 2}, {"single", 3, Effect::Replaces}};

constexpr Keyword kDataTypes[] = {
    {"integer", 4},  {"int", 4},         {"long", 4},     {"number", 4},
    {"number64", 8}, {"boolean", 512},   {"bool", 512},   {"unlimited", 545},
    {"binary", 546}, {"blob", 546},      {"float", 768},  {"double", 769},
    {"date", 2048},  {"datetime", 2048}, {"money", 2308}, {"string", 12800},
};

constexpr Keyword kResidences[] = {
    {"hos", 1}, {"remotecan", 2},   {"remoteshould", 4}, {"pos", 4},
    {"all", 7}, {"posdownload", 8}, {"ssdownload", 16},  {"alldownload", 24},
};

constexpr Keyword kUpdateFlags[] = {
    {"rve", 1},  {"critical", 2},         {"criticalempty", 4}, {"none", 8},
    {"app", 16}, {"k7poslogdata", 0x100}, {"changelog", 0x200},
};

// Access has one byte of rights for each area. Rights times an area's value lie in its bytes.
constexpr Keyword kAreas[] = {{"lane", 0x1}, {"ss", 0x100}, {"hos", 0x10000}, {"all", 0x10101}};

constexpr Keyword kAccessPresets[] = {
    {"writelog", 0xF0F02},     {"reference-only", 0xF1111}, {"reference-edit", 0x2F3F3F},
    {"appcontrol", 0x1000000}, {"none", 0x2000000},
};

const Keyword* Find(std::span<const Keyword> keywords, std::string_view word) {
  for (const Keyword& keyword : keywords) {
    if (EqualsNoCase(keyword.word, word)) return &keyword;
  }
  return nullptr;
}

void AddWord(std::span<const Keyword> keywords, std::string_view word, ParsedWords& parsed) {
  if (const Keyword* const keyword = Find(keywords, word)) {
    if (keyword->effect == Effect::Replaces) parsed.value = 0;
    parsed.value |= keyword->value;
  } else if (!word.empty()) {
    parsed.unknown.emplace_back(word);
  }
}

ParsedWords ParseNumberOrList(std::span<const Keyword> keywords, std::string_view text) {
  ParsedWords parsed{.value = static_cast<uint32_t>(LeadingInt(text))};
  if (parsed.value != 0) return parsed;
  for (const std::string_view word : SplitFields(text, ",")) {
    AddWord(keywords, Trimmed(word), parsed);
  }
  return parsed;
}

uint32_t RightsOf(std::string_view letters) {
  constexpr std::string_view kRightsByBit = "RIEDSTV";
  uint32_t rights = 0;
  for (const char letter : letters) {
    const size_t bit = kRightsByBit.find(ToUpper(letter));
    if (bit != std::string_view::npos) rights |= 1u << bit;
    if (ToUpper(letter) == 'X') rights = 0;
  }
  return rights;
}

uint32_t AccessOfWords(std::string_view text) {
  uint32_t access = 0;
  while (!text.empty()) {
    const std::string_view word = Before(text, "( \t");
    text = TrimmedLeft(text.substr(word.size()));
    const std::string_view letters = text.starts_with('(') ? TakeField(text, ")") : "";
    if (const Keyword* const area = Find(kAreas, word)) access |= RightsOf(letters) * area->value;
    if (const Keyword* const preset = Find(kAccessPresets, word)) access = preset->value;
  }
  return access;
}

}  // namespace

bool IsMetaNumber(std::string_view text) {
  return IsDigits(text.substr(text.starts_with('-') ? 1 : 0));
}

ParsedWords ZarnLibMeta_ParseFlags(std::string_view text) {
  ParsedWords parsed;
  for (const std::string_view word : SplitFields(text, kCommaOrBlank)) {
    if (StartsWithNoCase(word, "if(")) break;
    AddWord(kFlags, word, parsed);
  }
  return parsed;
}

ParsedWords ZarnLibMeta_ParsePk(std::string_view text) {
  ParsedWords parsed;
  for (const std::string_view word : SplitFields(text, kCommaOrBlank)) {
    AddWord(kPrimaryKeyWords, word, parsed);
  }
  return parsed;
}

ParsedWords ZarnLibMeta_ParseDataType(std::string_view text) {
  if (const Keyword* const type = Find(kDataTypes, Trimmed(text))) return {.value = type->value};
  return {.value = static_cast<uint32_t>(LeadingInt(text)),
          .unknown = {std::string(text.empty() ? "--empty--" : text)}};
}

ParsedWords ZarnLibMeta_ParseResidence(std::string_view text) {
  return ParseNumberOrList(kResidences, text);
}

ParsedWords ZarnLibMeta_ParseUpdateFlags(std::string_view text) {
  return ParseNumberOrList(kUpdateFlags, text);
}

uint32_t ZarnLibMeta_ParseAccess(std::string_view text) {
  // The area "hos" never has the right S.
  constexpr uint32_t kNeverGranted = 0x100000;
  const uint32_t access =
      IsMetaNumber(text) ? static_cast<uint32_t>(LeadingInt(text)) : AccessOfWords(text);
  return access & ~kNeverGranted;
}

}  // namespace quorvanta
