// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "emulated/machine_traits.h"
#include "report/report_model.h"
#include "report/verdicts/clock_reading.h"

namespace kronvel::report {

// What is known about a clock that failed its check.
struct FailFacts {
  Check check = Check::kDos;  // the clock, never kRestore
  TestKind kind = TestKind::kPowerOn;
  ClockReading shown;
  ClockReading truth;
  // What the RTC showed at the same moment: DOS takes its date from it at boot.
  std::optional<ClockReading> rtc;
  // Where the machine keeps its century, and whether the chip carries it.
  CenturyMode century = CenturyMode::kRam;
  // What the test wrote and what the machine did with it; null when only the
  // clocks were read.
  const RowReadings* readings = nullptr;
};

struct FailReasonText {
  std::string text;  // "RTC shows 1900-01-01: the century 19 ..."
  std::string code;  // "century-not-carried"
};

// Why the clock is wrong, in words and as a stable key, worked out from what
// it shows and the row's readings: it says only what the readings show.
FailReasonText FailReason(const FailFacts& facts);

}  // namespace kronvel::report
