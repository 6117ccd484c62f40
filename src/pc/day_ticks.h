// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/services.h"

// A time of day and the BIOS tick count since midnight, one for the other: the
// day's 1800B0h ticks spread evenly over its 24 hours. The BIOS at power-on and
// DOS share these, so that DOS reads back the time it was given.
namespace kronvel {

inline constexpr int64_t kHundredthsPerDay = int64_t{24} * 60 * 60 * 100;

// Rounded up, so that the time read back is never earlier than the time set;
// the last twentieth of a second of the day stays within the day.
constexpr uint32_t TicksForHundredthsOfDay(int64_t hundredths) {
  const int64_t ticks =
      (hundredths * bios::kTicksPerDay + kHundredthsPerDay - 1) / kHundredthsPerDay;
  return static_cast<uint32_t>(std::clamp<int64_t>(ticks, 0, bios::kTicksPerDay - 1));
}

// A count at or beyond a day (set so by function 01h) is taken within the day.
constexpr int64_t HundredthsOfDayForTicks(uint32_t ticks) {
  return int64_t{ticks % bios::kTicksPerDay} * kHundredthsPerDay / bios::kTicksPerDay;
}

}  // namespace kronvel
