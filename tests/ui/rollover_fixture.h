// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "clock/clock_types.h"
#include "emulated_pc_fixture.h"

namespace kronvel::testing {

// The real date and time on the emulated machine: its power-on time plus the
// virtual time that has passed.
struct TrueClock {
  ClockDate date;
  int secondOfDay;
};
TrueClock TrueNow(const MachineConfig& config, const VirtualTimeSource& time);

int SecondOfDay(const ClockTime& time);

// What the machine's clocks hold now, read through the clock layer.
struct MachineClocks {
  ClockDate dosDate;
  int dosSecond;
  ClockDate rtcDate;  // the century register included
  int rtcSecond;
};
MachineClocks ReadClocks(Pc& pc);

// The service calls of the trace between the tick's first sample of the tick
// count and its raw CMOS read: what a start or a restore did.
std::vector<std::string> SimulationSteps(const TracingPc& pc);

// Runs `action` and answers every power warning it opens; returns how many opened.
enum class WarningAnswer { kYes, kNo, kEscape, kCloseBox, kHelpThenYes };
int AnswerWarnings(WarningAnswer answer, const std::function<void()>& action,
                   bool* stayedOpenAfterHelp = nullptr);

}  // namespace kronvel::testing
