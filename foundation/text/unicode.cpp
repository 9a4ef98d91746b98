#include "foundation/text/unicode.h"

#include <cstdint>
#include <optional>

#include "foundation/text/ascii.h"

namespace quorvanta {
namespace {

// A UTF-8 sequence of one length, and the code points that it is for.
struct Form {
  size_t length;
  uint8_t lead_mark;
  uint8_t lead_bits;
  char32_t first;
  char32_t last;
};

constexpr Form kForms[] = {
    {1, 0x00, 0x7F, 0x0000, 0x007F},
    {2, 0xC0, 0x1F, 0x0080, 0x07FF},
    {3, 0xE0, 0x0F, 0x0800, 0xFFFF},
    {4, 0xF0, 0x07, 0x10000, 0x10FFFF},
};
constexpr const Form& kLongestForm = kForms[std::size(kForms) - 1];

constexpr uint8_t kLastLeadByte = 0xF4;
constexpr uint8_t kTrailMark = 0x80;
constexpr uint8_t kTrailBits = 0x3F;
constexpr int kBitsPerTrail = 6;

const Form& FormOfLead(uint8_t lead) {
  for (const Form& form : kForms) {
    if ((lead & ~form.lead_bits) == form.lead_mark) return form;
  }
  return kLongestForm;
}

std::optional<char32_t> Decode(const Form& form, std::string_view sequence) {
  const auto lead = static_cast<uint8_t>(sequence.front());
  char32_t code_point = lead & form.lead_bits;
  for (const char trail : sequence.substr(1)) {
    code_point = code_point << kBitsPerTrail | (trail & kTrailBits);
  }
  if (lead > kLastLeadByte || code_point < form.first || code_point > form.last)
    return std::nullopt;
  return code_point;
}

void Encode(const Form& form, char32_t code_point, std::string& out) {
  size_t shift = kBitsPerTrail * (form.length - 1);
  out += static_cast<char>(form.lead_mark | code_point >> shift);
  while (shift > 0) {
    shift -= kBitsPerTrail;
    out += static_cast<char>(kTrailMark | (code_point >> shift & kTrailBits));
  }
}

}  // namespace

size_t RSText_Length(const char* text) { return ViewOf(text).size(); }

std::u32string RSText_Utf8ToUtf32(std::string_view utf8) {
  utf8 = BeforeNul(utf8);
  std::u32string code_points;
  code_points.reserve(utf8.size());
  while (!utf8.empty()) {
    const Form& form = FormOfLead(static_cast<uint8_t>(utf8.front()));
    if (utf8.size() < form.length) break;
    if (const auto code_point = Decode(form, utf8.substr(0, form.length))) {
      code_points += *code_point;
    }
    utf8.remove_prefix(form.length);
  }
  return code_points;
}

std::string RSText_Utf32ToUtf8(std::u32string_view code_points) {
  std::string utf8;
  utf8.reserve(code_points.size() * kLongestForm.length);
  for (const char32_t code_point : code_points.substr(0, code_points.find(U'\0'))) {
    for (const Form& form : kForms) {
      if (code_point >= form.first && code_point <= form.last) Encode(form, code_point, utf8);
    }
  }
  return utf8;
}

}  // namespace quorvanta
