#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <random>

#include "foundation/system/win32.h"

#include <oleauto.h>

#include "foundation/system/module.h"
#include "foundation/text/string_printf.h"
#include "foundation/time/calendar.h"
#include "foundation/time/date_parser.h"
#include "foundation/time/rdate_time.h"
#include "tests/support/addin_imports.h"

namespace quorvanta {
namespace {

constexpr char kZero[] = "0000-00-00 00:00:00";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Text(const SYSTEMTIME& time) {
  return StringPrintf("%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                      time.wHour, time.wMinute, time.wSecond);
}

std::string Text(const RDateTime& time) { return Text(time.GetSystemTime()); }

RDateTime At(const char* text) {
  RDateTime time;
  EXPECT_TRUE(time.Parse(text)) << text;
  return time;
}

// Parses on a morning in January, when it is still the day before in UTC.
std::string Parsed(std::string_view text) {
  const PresentTime now{.local = {2024, 1, 1, 15, 9, 30, 45}, .utc = {2024, 1, 0, 14, 20, 30, 45}};
  const std::optional<SYSTEMTIME> time = ParseDate(text, now);
  return time ? Text(*time) : "refused";
}

void ExpectParsed(std::initializer_list<std::pair<const char*, const char*>> cases) {
  for (const auto& [text, expected] : cases) EXPECT_EQ(Parsed(text), expected) << text;
}

TEST(DateParser, ReadsDatesRelativeToThePresent) {
  ExpectParsed({
      {"TODAY", "2024-01-15 00:00:00"},
      {"now", "2024-01-15 09:30:45"},
      {"todayutc", "2024-01-14 00:00:00"},
      {"nowutc", "2024-01-14 20:30:45"},
      {"yesterday", "2024-01-14 00:00:00"},
      {"tomorrow", "2024-01-16 00:00:00"},
      {"month", "2024-01-01 00:00:00"},
      {"month-1", "2023-12-01 00:00:00"},
      {"month+12", "2025-01-01 00:00:00"},
      {"year-1", "2023-01-01 00:00:00"},
      {"today-15", "2023-12-31 00:00:00"},
      {"now+45", "2024-02-29 09:30:45"},
      {"1/3/24-1", "2024-02-29 00:00:00"},
  });
}

TEST(DateParser, ReadsNumericDates) {
  ExpectParsed({
      {"45000.5", "2023-03-15 12:00:00"},
      {"2024|3|5|10|15|30", "2024-03-05 10:15:30"},
      {"2024-03-05T10:15:30", "2024-03-05 10:15:30"},
      {"2024-03-05UTC10:15:30", "2024-03-05 10:15:30"},
      {"2024-03-05 10:15", "2024-03-05 10:15:00"},
      {"05-03-2024 10:15:30", "2024-03-05 10:15:30"},
      {"5/3/24", "2024-03-05 00:00:00"},
      {"99/12/31", "2099-12-31 00:00:00"},
      {"2024/3/5 10:15:00", "2024-03-05 10:15:00"},
      {"05.03.2024 10:15:30", "2024-03-05 10:15:30"},
      {"05.03.2024 00:00:30", "2024-03-05 00:00:30"},
      {"05.03.2024 10:75:30", "2024-03-05 10:00:00"},
      {"31.02.2024", "2024-02-31 00:00:00"},
      {"5,3,2024", "2024-03-05 00:00:00"},
  });
  EXPECT_EQ(At("2024|3|5|10|15|30|250").GetSystemTime().wMilliseconds, 250);
}

TEST(DateParser, ReadsMonthNames) {
  ExpectParsed({
      {"5 June 2024 evening", "2024-06-05 20:00:00"},
      {"5 jun  2024 0:15", "2024-06-05 00:15:00"},
      {"5-Jun-2024", "2024-06-05 00:00:00"},
      {"5jun1999", "1999-06-05 00:00:00"},
      {"5 jun", "2024-06-05 00:00:00"},
      {"june 5", "2024-06-05 00:00:00"},
      {"june 5 10:15", "2024-06-05 10:15:00"},
      {"june", "2024-06-01 00:00:00"},
      {"June 5, 2023 10:15", "2023-06-05 10:15:00"},
      {"mar-5-2023", "2023-03-05 00:00:00"},
  });
}

TEST(DateParser, RefusesWhatIsNoDate) {
  for (const char* text :
       {"", "-", " today", "1234", "2024|3|5|10|15", "2024|65539|5|0|0|0", "05-13-2024",
        "3/25/2024", "june 32", "5 smarch 2024", "june 5 2024 noon", "month+2147483647",
        "year-99999999999", "today+2147483647", "today--2147483648"}) {
    EXPECT_EQ(Parsed(text), "refused") << text;
  }
  RDateTime time(RDateTime::Mode::Epoch);
  EXPECT_FALSE(time.Parse("soon"));
  EXPECT_EQ(Text(time), kZero);
}

TEST(RDateTime, NumberFormGivesEverySecondOfTheDayBack) {
  for (const int date : {19000101, 20240305, 99991231}) {
    for (int elapsed = 0; elapsed < 24 * 60 * 60; ++elapsed) {
      const int hour = elapsed / 3600, minute = elapsed / 60 % 60, second = elapsed % 60;
      RDateTime time;
      time.SetFromDouble(date + hour / 1e2 + minute / 1e4 + second / 1e6);
      const SYSTEMTIME got = time.GetSystemTime();
      ASSERT_EQ(std::tuple(got.wYear * 10000 + got.wMonth * 100 + got.wDay, got.wHour, got.wMinute,
                           got.wSecond, got.wMilliseconds),
                std::tuple(date, hour, minute, second, 0));
    }
  }
}

TEST(RDateTime, NumberFormWithMillisecondsOrWithoutSense) {
  RDateTime time;
  time.SetFromDouble(20240305.101530750);
  EXPECT_EQ(Text(time), "2024-03-05 10:15:30");
  EXPECT_NEAR(time.GetSystemTime().wMilliseconds, 750, 3);
  time.SetFromDouble(20240305.235959999);
  EXPECT_EQ(Text(time), "2024-03-05 23:59:59");
  for (const double number : {-1.0, 1e300, kNaN}) {
    time.SetFromDouble(number);
    EXPECT_EQ(Text(time), kZero) << number;
  }
}

TEST(RDateTime, AddDaysKeepsTheClockAcrossDaylightSaving) {
  _putenv("TZ=PST8PDT");
  _tzset();
  RDateTime time = At("2024-03-10");
  time.AddDays(1);
  EXPECT_EQ(Text(time), "2024-03-11 00:00:00");
  time = At("2024-11-04 00:30:00");
  time.AddDays(-1);
  EXPECT_EQ(Text(time), "2024-11-03 00:30:00");
  time.AddDays(-36525);
  EXPECT_EQ(Text(time), "1924-11-03 00:30:00");
  time.AddDays(INT_MIN);
  EXPECT_EQ(Text(time), "1924-11-03 00:30:00");
}

TEST(RDateTime, FormatsWhatTheRuntimeCanPrint) {
  const RDateTime time = At("2024-03-05 10:15:30");
  EXPECT_EQ(time.Format().View(), "05-Mar-2024 10:15.30");
  EXPECT_EQ(time.Format("%A %#d, day %j, 100%%").View(), "Tuesday 5, day 065, 100%");
  EXPECT_EQ(RDateTime(RDateTime::Mode::Epoch).Format("").View(), "01-Jan-1980 00:00.00");
  for (const std::string& picture : {std::string("%Q"), std::string("%"), std::string(300, 'x')}) {
    EXPECT_EQ(time.Format(picture.c_str()).View(), "") << picture;
  }
  for (const char* text : {"1900-12-31", "4401-01-01", "2024|13|1|0|0|0", "2024|1|1|99|0|0"}) {
    EXPECT_EQ(At(text).Format().View(), "") << text;
  }
}

TEST(RDateTime, UtcNowIsTheSystemTimeInNumberForm) {
  const std::string before = Text(At("nowutc"));
  RDateTime now;
  now.SetFromDouble(RSGeneral_UtcNow());
  EXPECT_GE(Text(now), before);
  EXPECT_LE(Text(now), Text(At("nowutc+1")));
}

void WINAPI LeapSecondThenNewYear(SYSTEMTIME* time) {
  static bool leapt = false;
  *time = leapt ? SYSTEMTIME{2017, 1, 0, 1} : SYSTEMTIME{2016, 12, 6, 31, 23, 59, 60};
  leapt = true;
}

TEST(RDateTime, UtcNowSitsOutALeapSecond) {
  test::RedirectImport(ThisModule(), L"kernel32.dll", "GetSystemTime",
                       reinterpret_cast<void*>(LeapSecondThenNewYear));
  EXPECT_EQ(RSGeneral_UtcNow(), 20170101);
}

TEST(OleDates, AgreeWithThePlatform) {
  std::mt19937 random(1);
  for (int round = 0; round < 20'000; ++round) {
    const int day = std::uniform_int_distribution(-100'000, 2'958'465)(random);
    const double date = day + std::copysign(random() % 86'400 / 86'400.0, day);
    SYSTEMTIME expected;
    ASSERT_TRUE(VariantTimeToSystemTime(date, &expected));
    const SYSTEMTIME got = RSDate_OleToCalendar(date);
    ASSERT_EQ(Text(got), Text(expected)) << date;
    ASSERT_EQ(got.wDayOfWeek, expected.wDayOfWeek + 1) << date;
  }
}

TEST(OleDates, RoundAroundDayZeroAndRefuseTheAbsurd) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "1899-12-30 00:00:00"},
      {-1.25, "1899-12-29 06:00:00"},
      {2.9999999, "1900-01-02 00:00:00"},
      {-1.9999999, "1899-12-30 00:00:00"},
      {3e6, kZero},
      {-1e300, kZero},
      {kNaN, kZero},
  };
  for (const auto& [date, expected] : cases) {
    EXPECT_EQ(Text(RSDate_OleToCalendar(date)), expected) << date;
  }
  EXPECT_EQ(RSDate_OleToCalendar(0).wDayOfWeek, 7);
}

}  // namespace
}  // namespace quorvanta
