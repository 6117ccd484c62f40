// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace kronvel {

// DOS dates run from 1980 to 2099; the date must exist in the calendar.
constexpr bool IsValidDosDate(unsigned year, unsigned month, unsigned day) {
  if (year < 1980 || year > 2099) return false;
  return std::chrono::year_month_day{std::chrono::year{static_cast<int>(year)},
                                     std::chrono::month{month}, std::chrono::day{day}}
      .ok();
}

constexpr bool IsValidDosTime(unsigned hour, unsigned minute, unsigned second,
                              unsigned hundredths) {
  return hour <= 23 && minute <= 59 && second <= 59 && hundredths <= 99;
}

}  // namespace kronvel
