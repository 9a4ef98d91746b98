// Dates as people type them, and pictures, damaged at random.
#include <gtest/gtest.h>

#include <limits>

#include "foundation/text/ascii.h"
#include "foundation/text/json.h"
#include "foundation/time/rdate_time.h"
#include "tests/foundation/value/sample_values.h"
#include "tests/support/mutator.h"

namespace quorvanta::test {
namespace {

constexpr std::string_view kDates[] = {"today+7",
                                       "nowutc",
                                       "month-1",
                                       "year+2",
                                       "5/3/24-1",
                                       "45000.5",
                                       "5/3/24 10:15",
                                       "5-mar-2024",
                                       "2024|3|5|10|15|30|250",
                                       "20240305.101530",
                                       "2024/3/5",
                                       "2024-03-05T10:15:30",
                                       "march 5, 2024 10:15",
                                       "05.03.2024 10:15:30",
                                       "5 march 2024 evening"};

constexpr std::string_view kPictures[] = {
    "$[2s5]",   "$[2][scale=100gm]",           "dt[d/mmm/y]",
    "#,##0.00", "txt[collapse,upper,reverse]", "txt[htmlbr,wordcase,sentencecase]",
    "(ZZ0.0#)"};

bool IsZero(const SYSTEMTIME& time) {
  const SYSTEMTIME zero{};
  return std::memcmp(&time, &zero, sizeof time) == 0;
}

// Of any kind, and with any bits in it.
ZarnLibValue OddValue(Mutator& mutator) {
  using Limits = std::numeric_limits<double>;
  constexpr double kNumbers[] = {-1234.5, 45356.25, 20240305.070809, Limits::max(),
                                 Limits::infinity()};
  const std::string bytes = mutator.Damage(AsText(BytesOf(mutator.OneOf(kNumbers))));
  const auto number = ByteReader(AsBytes(bytes)).Read<double>().value_or(Limits::quiet_NaN());
  const auto integer = std::bit_cast<int64_t>(number);
  const ZarnLibValue values[] = {Int32(static_cast<int32_t>(integer)),
                                 Int64(integer),
                                 Money(integer),
                                 Double(number),
                                 Date(number),
                                 SystemTime(UnpackLocalTime(static_cast<uint32_t>(integer))),
                                 BrokenDownTime(UnpackLocalTime(static_cast<uint32_t>(integer))),
                                 Text(mutator.Damage("-12.5 caf\xC3\xA9 <b>.  \"Two\"\r\n\r\n")),
                                 Blob(bytes),
                                 Null()};
  return mutator.OneOf(values);
}

TEST(DamagedTexts, ADateIsReadOrLeavesNothingBehind) {
  RunMutationRounds(20'000, [](Mutator& mutator) {
    const std::string text = mutator.Damage(mutator.OneOf(kDates));
    RDateTime date(RDateTime::Mode::Epoch);
    EXPECT_TRUE(date.Parse(text) || IsZero(date.GetSystemTime()));
    std::ignore = date.Format(mutator.Damage("%a %d-%b-%Y %#H:%M.%S %j %U %z").c_str());

    ZarnLibValue value = Text(text);
    if (value.ConvertToDate()) {
      EXPECT_TRUE(value.GetTime());
    } else {
      EXPECT_EQ(value.GetText(), text);
    }
  });
}

TEST(DamagedTexts, AnyValueTakesAnyPictureAndIsSafeForPagesAndJson) {
  RunMutationRounds(10'000, [](Mutator& mutator) {
    const ZarnLibValue value = OddValue(mutator);
    std::ignore = value.FormatPicture(mutator.OneOf(kPictures));
    std::ignore = value.FormatPicture(mutator.Damage(mutator.OneOf(kPictures)));
    std::ignore = value.FormatText({.date_style = DateStyle::Fixed});
    std::ignore = value.FormatCompactDate();

    const std::string html = value.HtmlEscapeToUtf8().ToStdString();
    EXPECT_TRUE(Text(html).IsValidUtf8());
    EXPECT_EQ(Before(html, "<>"), html);

    JsonWriter json;
    value.WriteJson(json);
    EXPECT_PRED1(IsUtf8Json, json.Text());
    EXPECT_PRED1(IsUtf8Json, value.JsonEncode().ToStdString());
  });
}

}  // namespace
}  // namespace quorvanta::test
