// SPDX-License-Identifier: MIT
#pragma once

#include "pc/pc.h"
#include "report/report_model.h"
#include "report/verdicts/clock_reading.h"
#include "report/verdicts/judge.h"

namespace kronvel::report {

// The three clocks read through the program's clock layer: DOS, then the RTC
// at its ports, then the BIOS. The ports come before the BIOS, whose read may
// repair the century byte.
struct ThreeClocks {
  ClockReading dos;
  ClockReading rtc;
  ClockReading bios;
};
ThreeClocks ReadThreeClocks(Pc& pc);

// Each clock of `clocks` judged against `truth`, to the second, into `row`.
void JudgeThreeClocks(ReportRow& row, const Judge& judge, const ThreeClocks& clocks,
                      LocalInstant truth);

}  // namespace kronvel::report
