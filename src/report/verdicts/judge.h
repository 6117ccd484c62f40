// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>

#include "emulated/machine_traits.h"
#include "report/report_model.h"
#include "report/verdicts/clock_reading.h"

namespace kronvel::report {

// How far a clock may be from the true time. A clock shown to the second may
// be a second off either way: its update phase is its own. DOS with its
// hundredths: one BIOS tick, the hundredth it rounds down to, and the BIOS
// day's 1800B0h ticks, 2.7 short of 24 hours.
inline constexpr std::chrono::nanoseconds kToTheSecond = std::chrono::seconds{1};
inline constexpr std::chrono::nanoseconds kDosTick = std::chrono::milliseconds{70};

// The checks of one test on one machine, against the true calendar.
class Judge {
 public:
  Judge(TestKind kind, const MachineTraits& traits) : kind_(kind), traits_(traits) {}

  // A pass when `shown` is the true date and within `tolerance` of the true
  // time; a fail says why, from the row's `readings` where there are any.
  // `rtc` is what the RTC showed at the same moment.
  CheckResult Clock(Check check, const ClockReading& shown, LocalInstant truth,
                    std::chrono::nanoseconds tolerance,
                    const std::optional<ClockReading>& rtc = std::nullopt,
                    const RowReadings* readings = nullptr) const;

 private:
  TestKind kind_;
  MachineTraits traits_;
};

}  // namespace kronvel::report
