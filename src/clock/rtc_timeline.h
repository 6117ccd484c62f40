// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "clock/clock_types.h"
#include "pc/pc.h"

namespace kronvel {

// The RTC keeps the phase of its second through a rollover test: every write
// of the test and of the restore sets whole seconds with SET, and the chip's
// updates go on in the old phase. DOS boots from the RTC's whole seconds, so
// it lags the chip by up to a second; an RTC put back from DOS's time would
// lose that lag at every power-on. The restore instead carries the RTC's own
// time across the test by the updates the chip counted meanwhile.
struct RtcTimeline {
  int realSecond = 0;  // the RTC's real time of day just before the test wrote its own
  int testSecond = 0;  // the time of day the test wrote
};

// The RTC's time of day through INT 1Ah 02h, as seconds since midnight; none
// when the BIOS says the clock does not run.
std::optional<int> ReadRtcSecondOfDay(Pc& pc);

// The RTC's real date and time now, from the test time it shows now (read
// before the restore writes anything) and DOS's real date and time: the
// timeline's real second moved on by the updates the chip counted, on the
// day that puts it nearest DOS. None when the result is not within a couple
// of seconds of DOS, as when another program set the RTC meanwhile: DOS's
// time is then the best there is.
struct RtcDateTime {
  ClockDate date;
  ClockTime time;
};
std::optional<RtcDateTime> RealRtcTime(const RtcTimeline& timeline, int testSecondNow,
                                       ClockDate dosDate, const ClockTime& dosTime);

}  // namespace kronvel
