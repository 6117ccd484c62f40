// SPDX-License-Identifier: MIT
#include "report/verdicts/clock_reading.h"

#include <cstdio>

namespace kronvel::report {

using namespace std::chrono;

namespace {
// Whole years well inside the nanosecond range, which runs from 1677 to 2262, so that the sum in
// Instant cannot overflow.
constexpr int kFirstYear = 1700;
constexpr int kLastYear = 2199;
}  // namespace

// floor rounds towards the past, which matters before 1970: an hour before 1970-01-01 00:00 gives
// 1969-12-31 23:00, not a negative time of day. Hundredths are cut, not rounded: 57 ms reads as 5.
ClockReading ClockReading::Of(LocalInstant instant) {
  const local_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{floor<milliseconds>(instant - day)};
  return {.year = static_cast<int>(date.year()),
          .month = static_cast<int>(static_cast<unsigned>(date.month())),
          .day = static_cast<int>(static_cast<unsigned>(date.day())),
          .hour = static_cast<int>(time.hours().count()),
          .minute = static_cast<int>(time.minutes().count()),
          .second = static_cast<int>(time.seconds().count()),
          .hundredths = static_cast<int>(time.subseconds().count() / 10)};
}

// The fields are copied unchecked; Instant is where an impossible date is turned away.
ClockReading ClockReading::Of(ClockDate date, ClockTime time) {
  return {.year = date.Year,
          .month = date.Month,
          .day = date.Day,
          .hour = time.Hour,
          .minute = time.Minute,
          .second = time.Second,
          .hundredths = time.Hundredths};
}

std::optional<LocalInstant> ClockReading::Instant() const {
  // Building the date checks nothing; ok() below refuses days such as 29 February 1900. Month and
  // day are also tested as signed numbers, because a negative one changes value in the cast to
  // unsigned.
  const year_month_day date{std::chrono::year{year},
                            std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // A local instant in nanoseconds reaches about 292 years either side of
  // 1970; a reading outside that (a century byte of 00) names no instant here.
  if (month < 1 || day < 1 || !date.ok() || year < kFirstYear || year > kLastYear) {
    return std::nullopt;
  }
  // Hour 24 and second 60 are refused, so midnight must be written as 00:00:00 of the next day.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      hundredths < 0 || hundredths > 99) {
    return std::nullopt;
  }
  // One hundredth is 10 ms, so 5 hundredths add 50 ms.
  return LocalInstant{local_days{date}.time_since_epoch() + hours{hour} + minutes{minute} +
                      seconds{second} + milliseconds{hundredths * 10}};
}

std::string DateText(const ClockReading& r) {
  // Widths are minimums, and the buffer has room for three ints of any value, since readings are
  // not validated.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", r.year, r.month, r.day);
  return text;
}

std::string DateTimeText(const ClockReading& r) {
  char text[32];
  std::snprintf(text, sizeof text, " %02d:%02d:%02d", r.hour, r.minute, r.second);
  return DateText(r) + text;
}

std::string DateTimeHundredthsText(const ClockReading& r) {
  char text[8];
  std::snprintf(text, sizeof text, ".%02d", r.hundredths);
  return DateTimeText(r) + text;
}

// value() throws std::bad_optional_access when the fields name no instant, including years outside
// the range above.
LocalInstant At(ClockDate date, ClockTime time) {
  return ClockReading::Of(date, time).Instant().value();
}

}  // namespace kronvel::report
