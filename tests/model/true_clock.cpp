// SPDX-License-Identifier: MIT
#include "true_clock.h"

#include <algorithm>

#include "clock/bcd.h"
#include "pc/day_ticks.h"
#include "pc/rtc_registers.h"

namespace kronvel::model {

std::chrono::nanoseconds DosNow(const EmulatedPc& pc, MidnightReport report) {
  using namespace std::chrono;
  // DOS moves its date on by what the next read of the tick count reports.
  const int64_t unreported = pc.unreportedMidnights();
  const int64_t reported = report == MidnightReport::kFlag ? std::min<int64_t>(unreported, 1)
                                                           : std::min<int64_t>(unreported, 0xFF);
  // A DOS that takes AL as a flag moves on one day whatever it says.
  const int64_t moved =
      pc.traits().dosMidnight == DosMidnight::kFlag ? std::min<int64_t>(reported, 1) : reported;
  const sys_days date = sys_days{pc.dosDate()} + days{moved};
  const int64_t hundredths = HundredthsOfDayForTicks(pc.tickCount());
  return date.time_since_epoch() + milliseconds{hundredths * 10};
}

std::chrono::seconds RtcTimeOfDay(const EmulatedPc& pc) {
  return std::chrono::seconds{BcdToBin(pc.cmos(rtc::kHours)) * 3600 +
                              BcdToBin(pc.cmos(rtc::kMinutes)) * 60 +
                              BcdToBin(pc.cmos(rtc::kSeconds))};
}

}  // namespace kronvel::model
