// Values laid out by a picture:
//
//   $[2s5]               Money, with 2 decimals (the default) and in style 5 (kNegativeForms).
//   $[2][scale=100gm]    The same for a price per kilogram, shown per 100 grams.
//   dt[d/mmm/y]          A date.
//   txt[collapse,upper]  The text, changed by each keyword in turn.
//   #,##0.00             Digits. A place without a digit shows nothing for '#', a zero for '0' and
//                        a space for 'Z'. Other characters stand for themselves.
#include <algorithm>
#include <cmath>

#include "foundation/text/ascii.h"
#include "foundation/text/number_text.h"
#include "foundation/text/rstring.h"
#include "foundation/text/string_printf.h"
#include "foundation/value/system_time.h"
#include "foundation/value/zarn_lib_value.h"

namespace quorvanta {
namespace {

// What stands around a negative amount, by style. The odd styles give any amount a dollar sign.
constexpr struct {
  const char* before;
  const char* after;
} kNegativeForms[] = {{"-", ""},  {"$-", ""},  {"-", ""},  {"-$", ""},
                      {"(", ")"}, {"$(", ")"}, {"(", ")"}, {"($", ")"}};

std::string GroupedInThousands(std::string number) {
  constexpr size_t kGroupSize = 3;
  for (size_t at = Before(number, ".").size(); at > kGroupSize;) {
    at -= kGroupSize;
    number.insert(at, 1, ',');
  }
  return number;
}

std::string MoneyByPicture(double amount, std::string_view picture, std::string_view arguments) {
  constexpr int kUsualDecimals = 2;
  constexpr int kMaxDecimals = 9;
  constexpr double kPortionsPerKilogram = 10;
  if (!std::isfinite(amount)) return {};
  if (picture.find("[scale=100gm]") != std::string_view::npos) amount /= kPortionsPerKilogram;

  const std::string_view decimals_text = Before(arguments, "s");
  const int decimals = IsDigits(decimals_text) ? LeadingInt(decimals_text) : kUsualDecimals;
  const std::string digits = GroupedInThousands(
      decimals > kMaxDecimals ? StringPrintf("%f", std::abs(amount))
                              : StringPrintf("%.*f", decimals, std::abs(amount)));

  const auto style = static_cast<size_t>(LeadingInt(After(arguments, "s")));
  if (amount >= 0) return style % 2 == 1 ? '$' + digits : digits;
  const auto& [before, after] = kNegativeForms[style % std::size(kNegativeForms)];
  return before + digits + after;
}

// From "d/mmm/y" to the system's "dd'/'MMM'/'yyyy".
std::string SystemDatePicture(std::string_view arguments) {
  constexpr size_t kLongestMonth = 4;
  for (const char* separator : {"/", "-", " "}) {
    std::string_view rest = arguments;
    const std::string_view day = TakeField(rest, separator);
    const std::string_view month = TakeField(rest, separator);
    if ((day == "d" || day == "dd") && !month.empty() && month.size() <= kLongestMonth &&
        month.find_first_not_of('m') == std::string_view::npos && rest.starts_with('y')) {
      return StringPrintf("dd'%s'%s'%s'yyyy", separator, std::string(month.size(), 'M').c_str(),
                          separator);
    }
  }
  return "dd'-'MMM'-'yyyy";
}

std::string DateByPicture(ZarnLibValue value, std::string_view arguments, LCID locale) {
  constexpr int kRoom = 128;
  if (!value.ConvertToDate()) return {};
  const SYSTEMTIME time = SystemTimeOf(*value.GetTime());
  char text[kRoom];
  return GetDateFormatA(locale, 0, &time, SystemDatePicture(arguments).c_str(), text, kRoom) ? text
                                                                                             : "";
}

void ApplyKeyword(RString& text, std::string_view keyword) {
  if (keyword == "upper") text.MakeUpper();
  if (keyword == "lower") text.MakeLower();
  if (keyword == "reverse") text.Reverse();
  if (keyword == "sentencecase") text.MakeSentenceCase();
  if (keyword == "wordcase") text.MakeTitleCase();
  if (keyword == "collapse") text.Normalise({.drop_blanks = true});
  if (keyword == "htmlbr") {
    text.Normalise({.collapse_line_ends = true});
    text.Replace("\n", "<br>");
  }
}

std::string TextByKeywords(std::string_view plain, std::string_view keywords) {
  RString text(plain);
  while (!keywords.empty()) ApplyKeyword(text, Trimmed(TakeField(keywords, ",")));
  return std::string(text);
}

constexpr bool IsDigitPlace(char c) { return c == '#' || c == '0' || c == 'Z'; }

// Fills the places of `picture` from the left, taking what it uses off `digits`.
std::string FillPlaces(std::string_view picture, std::string_view& digits) {
  std::string text;
  for (const char c : picture) {
    if (IsDigitPlace(c) && !digits.empty()) {
      text += digits.front();
      digits.remove_prefix(1);
    } else if (c == 'Z') {
      text += ' ';
    } else if (c != '#') {
      text += c;
    }
  }
  return text;
}

// Fills from the right. Digits for which there is no place go in front of the others, and the sign
// in front of them all. A comma that no digit precedes is left out.
std::string WholePartByPicture(std::string_view number, std::string_view picture) {
  const size_t first_place = std::min(picture.find_first_of("#0Z"), picture.size());
  const std::string_view places = picture.substr(first_place);
  const bool negative = number.starts_with('-');
  if (negative) number.remove_prefix(1);

  const std::string reversed_number(number.rbegin(), number.rend());
  std::string_view left_over = reversed_number;
  std::string text = FillPlaces(std::string(places.rbegin(), places.rend()), left_over);
  text += left_over;
  std::ranges::reverse(text);

  const size_t start = std::min(text.find_first_not_of(" ,"), text.size());
  const std::string padding(static_cast<size_t>(std::count(text.data(), &text[start], ' ')), ' ');
  return std::string(picture.substr(0, first_place)) + padding + (negative ? "-" : "") +
         text.substr(start);
}

}  // namespace

std::string ZarnLibValue::FormatPicture(std::string_view picture,
                                        const FormatOptions& options) const {
  const std::string_view arguments = Before(After(picture, "["), "]");
  if (picture.starts_with("$[")) {
    if (IsNull()) return {};
    return MoneyByPicture(HoldsNumber() ? AsDouble() : LeadingDouble(GetText()), picture,
                          arguments);
  }
  if (picture.starts_with("dt[")) return DateByPicture(*this, arguments, options.locale);
  if (picture.starts_with("txt[")) return TextByKeywords(FormatText(options), arguments);
  if (subtype_ == ValueSubtype::Money) return StringPrintf("%.2f", AsDouble());
  return FormatNumberPicture(picture);
}

std::string ZarnLibValue::FormatNumberPicture(std::string_view picture) const {
  const bool has_fraction = kind_ == ZarnLibValueKind::Double || HoldsScaledMoney();
  if (picture.empty() || IsNull()) {
    return has_fraction ? StringPrintf("%f", AsDouble()) : FormatText();
  }

  const std::string_view fraction_picture = picture.substr(Before(picture, ".").size());
  const auto decimals = static_cast<int>(std::ranges::count_if(fraction_picture, IsDigitPlace));
  const std::string plain =
      has_fraction ? StringPrintf("%.*f", decimals, AsDouble()) : FormatText();
  std::string_view fraction = After(plain, ".");
  return WholePartByPicture(Before(plain, "."), Before(picture, ".")) +
         FillPlaces(fraction_picture, fraction);
}

}  // namespace quorvanta
