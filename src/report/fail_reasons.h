#pragma once

#include <optional>
#include <string>

#include "platform/machine_traits.h"
#include "report/clock_reading.h"
#include "report/report_model.h"

namespace kronvel::report {

// What is known about a clock that failed its check.
struct FailFacts {
  Check check = Check::kDos;  // the clock, never kRestore
  TestKind kind = TestKind::kPowerOn;
  ClockReading shown;
  ClockReading truth;
  // What the RTC showed at the same moment: DOS takes its date from it at boot.
  std::optional<ClockReading> rtc;
  MachineTraits traits;
};

// Why the clock is wrong, in words, from what it shows and the machine's
// traits: "RTC shows 1900-01-01: the century byte is RAM and was not carried".
std::string FailReason(const FailFacts& facts);

}  // namespace kronvel::report
