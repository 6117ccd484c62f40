// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"

namespace kronvel::model {

// The date and time DOS would give now, read without touching the machine (no
// midnight report taken), as time since 1970-01-01 00:00 local.
std::chrono::nanoseconds DosNow(const EmulatedPc& pc, MidnightReport report);

// The RTC's time of day now, from its registers as they stand (BCD, 24-hour).
std::chrono::seconds RtcTimeOfDay(const EmulatedPc& pc);

// The real date and time on the machine: what DOS showed at power-on moved on
// by the machine time since. A program that puts the clocks back after a test
// must leave DOS there.
class TrueClock {
 public:
  TrueClock(const EmulatedPc& pc, MidnightReport report)
      : atPowerOn_(DosNow(pc, report)), machineAtPowerOn_(pc.sincePowerOn()) {}

  std::chrono::nanoseconds Now(const EmulatedPc& pc) const {
    return atPowerOn_ + (pc.sincePowerOn() - machineAtPowerOn_);
  }
  std::chrono::nanoseconds AtPowerOn() const { return atPowerOn_; }

 private:
  std::chrono::nanoseconds atPowerOn_;
  std::chrono::nanoseconds machineAtPowerOn_;
};

// How far DOS may be from the true time: one BIOS tick, the hundredth DOS
// rounds down to, and the BIOS day's 1800B0h ticks, 2.7 short of 24 hours.
inline constexpr std::chrono::milliseconds kDosTolerance{70};

}  // namespace kronvel::model
