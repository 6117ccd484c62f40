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

}  // namespace kronvel
