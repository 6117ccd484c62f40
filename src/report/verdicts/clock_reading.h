// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "clock/clock_types.h"

namespace kronvel::report {

// A local date and time: the true calendar's, or a clock's reading of it.
using LocalInstant = std::chrono::local_time<std::chrono::nanoseconds>;

// What a clock showed, field by field, as the clock gave it: never validated,
// so a century byte that was not carried reads as the year 1900.
struct ClockReading {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;  // 0 where the clock has none

  static ClockReading Of(LocalInstant instant);
  static ClockReading Of(ClockDate date, ClockTime time);

  // The instant it names; nothing when it names no real date and time.
  std::optional<LocalInstant> Instant() const;
  bool SameDate(const ClockReading& other) const {
    return year == other.year && month == other.month && day == other.day;
  }

  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

std::string DateText(const ClockReading& reading);      // "2000-01-01"
std::string DateTimeText(const ClockReading& reading);  // "2000-01-01 00:00:10"
// With the hundredths, for a clock that has them: "2000-01-01 00:00:10.05".
std::string DateTimeHundredthsText(const ClockReading& reading);

// The calendar the machine's clocks should follow: a known date and time at a
// known moment of the machine's virtual time, running on with it.
class TrueCalendar {
 public:
  TrueCalendar(LocalInstant at, std::chrono::nanoseconds machineTime)
      : at_(at), machineTime_(machineTime) {}

  LocalInstant Now(std::chrono::nanoseconds machineTime) const {
    return at_ + (machineTime - machineTime_);
  }

 private:
  LocalInstant at_;
  std::chrono::nanoseconds machineTime_;
};

// The instant of a real date and time (throws for any other).
LocalInstant At(ClockDate date, ClockTime time);

}  // namespace kronvel::report
