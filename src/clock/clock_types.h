// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kronvel {

// A calendar date as it travels through the program: plain numbers, never BCD,
// never validated.
struct ClockDate {
  uint16_t Year = 0;  // the full year
  uint8_t Month = 0;
  uint8_t Day = 0;

  friend constexpr bool operator==(const ClockDate&, const ClockDate&) = default;
};

// A time of day; Hundredths is 0 where the source has none.
struct ClockTime {
  uint8_t Hour = 0;
  uint8_t Minute = 0;
  uint8_t Second = 0;
  uint8_t Hundredths = 0;

  friend constexpr bool operator==(const ClockTime&, const ClockTime&) = default;
};

}  // namespace kronvel
