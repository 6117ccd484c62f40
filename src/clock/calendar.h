// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

#include "clock/clock_types.h"

namespace kronvel {

// The date `days` calendar days after `date`, by the proleptic Gregorian calendar.
inline ClockDate AddDays(ClockDate date, int days) {
  using namespace std::chrono;
  const sys_days moved =
      sys_days{year{date.Year} / month{date.Month} / day{date.Day}} + std::chrono::days{days};
  const year_month_day ymd{moved};
  return ClockDate{static_cast<uint16_t>(static_cast<int>(ymd.year())),
                   static_cast<uint8_t>(static_cast<unsigned>(ymd.month())),
                   static_cast<uint8_t>(static_cast<unsigned>(ymd.day()))};
}

// A date and time moved on by `by` (back where negative), its hundredths kept:
// DOS's local time in the RTC's own scale.
struct ClockDateTime {
  ClockDate date;
  ClockTime time;
};
inline ClockDateTime MovedBy(ClockDate date, ClockTime time, std::chrono::seconds by) {
  using namespace std::chrono;
  const sys_seconds at = sys_days{year{date.Year} / month{date.Month} / day{date.Day}} +
                         hours{time.Hour} + minutes{time.Minute} + seconds{time.Second} + by;
  const sys_days day = floor<days>(at);
  const year_month_day ymd{day};
  const hh_mm_ss hms{at - day};
  return {.date = {static_cast<uint16_t>(static_cast<int>(ymd.year())),
                   static_cast<uint8_t>(static_cast<unsigned>(ymd.month())),
                   static_cast<uint8_t>(static_cast<unsigned>(ymd.day()))},
          .time = {.Hour = static_cast<uint8_t>(hms.hours().count()),
                   .Minute = static_cast<uint8_t>(hms.minutes().count()),
                   .Second = static_cast<uint8_t>(hms.seconds().count()),
                   .Hundredths = time.Hundredths}};
}

}  // namespace kronvel
