// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "emulated/machine_traits.h"
#include "emulated/rtc/rtc_counting.h"

namespace kronvel {

// The alarm registers, as written.
struct RtcAlarmBytes {
  uint8_t seconds = 0;
  uint8_t minutes = 0;
  uint8_t hours = 0;
};

// What the chip's once-a-second updates do besides counting: the daylight-saving
// changes and the alarm compare.
struct RtcUpdateRules {
  RtcDataMode mode;
  bool daylightSaving = false;  // DSE
  DaylightSavingSpring spring = DaylightSavingSpring::kLastSundayOfApril;
  RtcAlarmBytes alarm;
};

struct RtcUpdatesDone {
  int64_t centuries = 0;      // times the year rolled from 99 to 00
  bool alarmMatched = false;  // some update left the time equal to the alarm
};

// Applies `updates` updates by the chip's calendar (AdvanceRtcCounting) and its
// daylight-saving rule. `fallBackDone` is the chip's memory that the autumn
// change of the day has been made; it is forgotten when the day changes.
//
// Costs a few steps for any number of updates without daylight saving, about
// two a day with it, and at most about an hour of single updates while a time
// register holds a byte that is not a proper value.
RtcUpdatesDone ApplyRtcUpdates(RtcCountingBytes& bytes, bool& fallBackDone,
                               const RtcUpdateRules& rules, int64_t updates);

}  // namespace kronvel
