#pragma once

#include <string_view>

#include "foundation/system/win32.h"
#include "foundation/text/rstring.h"

namespace quorvanta {

// A calendar date and a time of day, local or UTC as whatever set it. A plain value that belongs to
// one thread. It holds its fields as it was given them, so it can name a day that does not exist.
//
// A time's "number form" is the double yyyymmdd.hhmmss, with three more digits of milliseconds.
class RDateTime {
 public:
  enum class Mode {
    Zero = 0,
    Now = -1,    // Local.
    Epoch = -2,  // 1 January 1980.
    Today = -3,  // Local, at midnight.
  };

  explicit RDateTime(Mode mode = Mode::Zero);
  explicit RDateTime(const SYSTEMTIME& time) : time_(time) {}

  SYSTEMTIME GetSystemTime() const { return time_; }
  void ToSystemTime(SYSTEMTIME& time) const { time = time_; }

  // From the number form. The weekday stays; a number that no date could have clears the rest.
  void SetFromDouble(double number);

  // Moves by calendar days, keeping the time of day. Weekday and milliseconds become 0. A move
  // that would leave the years 0 to 9999 is not made.
  void AddDays(int days);

  // By a strftime picture; without one, as in "05-Mar-2024 10:15.30". Empty outside the
  // years 1901 to 4400, for fields out of range and for a picture that cannot be followed.
  RString Format(const char* picture = nullptr) const;

  // Reads what people type for a date: see date_parser.h. A failure leaves every field 0.
  bool Parse(std::string_view text);

 private:
  SYSTEMTIME time_{};
};

// The current UTC time in the number form. Any thread may call it.
double RSGeneral_UtcNow();

}  // namespace quorvanta
