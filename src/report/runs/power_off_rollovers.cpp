// SPDX-License-Identifier: MIT
// Power-off rollovers: the machine switched off over a critical midnight.
#include <array>
#include <chrono>
#include <string>

#include "clock/clock_writers.h"
#include "emulated/emulated_pc.h"
#include "pc/bcd_digits.h"
#include "pc/services.h"
#include "pc/time_source.h"
#include "report/runs/machine_readings.h"
#include "report/runs/rollover_runs.h"
#include "ui/rollover_tests.h"

namespace kronvel::report {
namespace {

using namespace std::chrono_literals;

constexpr ClockTime kBeforeMidnight{23, 59, 50, 0};
constexpr std::chrono::seconds kOff = 60s;
// Long enough off to pass a whole year: 1999-12-31 comes back in 2001.
constexpr std::chrono::days kYearOff{400};

struct PowerOff {
  ClockDate date;
  std::chrono::seconds off;
};

// The seven tests' dates, the last day DOS can hold, 2100's 28 February (a
// chip that takes every fourth year as leap gives it a 29th), and the year
// end with the machine off for more than a year.
constexpr auto kPowerOffs = [] {
  std::array<PowerOff, kRolloverTests.size() + 3> rows{};
  for (size_t i = 0; i < kRolloverTests.size(); ++i) rows[i] = {kRolloverTests[i].date, kOff};
  rows[kRolloverTests.size()] = {{2099, 12, 31}, kOff};
  rows[kRolloverTests.size() + 1] = {{2100, 2, 28}, kOff};
  rows[kRolloverTests.size() + 2] = {{1999, 12, 31}, kYearOff};
  return rows;
}();

// INT 1Ah 05h with the date's own century, as a setup program writes it
// (the program's clock layer knows only the 1900s and 2000s).
void SetRtcDate(Pc& pc, ClockDate date) {
  Regs regs;
  regs.setAh(bios::kSetRtcDate);
  regs.setCh(ToPackedBcd(date.Year / 100));
  regs.setCl(ToPackedBcd(date.Year % 100));
  regs.setDh(ToPackedBcd(date.Month));
  regs.setDl(ToPackedBcd(date.Day));
  pc.intr(kBiosTimeVector, regs);
}

ReportRow RunOne(const ReportMachine& machine, const PowerOff& test) {
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  SetRtcDate(pc, test.date);
  SetBiosTime(pc, kBeforeMidnight);
  const TrueCalendar set(At(test.date, kBeforeMidnight), pc.sincePowerOn());
  const LocalInstant off = set.Now(pc.sincePowerOn());
  pc.PowerCycle(test.off);  // machine time starts again at power-on
  const TrueCalendar on(off + test.off, pc.sincePowerOn());

  ReportRow row;
  row.kind = TestKind::kPowerOff;
  row.test = DateText(ClockReading::Of(test.date, {}));
  if (test.off != kOff) {
    row.test +=
        " +" + std::to_string(std::chrono::floor<std::chrono::days>(test.off).count()) + " d";
  }
  row.readings.written = ClockReading::Of(test.date, kBeforeMidnight);
  row.readings.startUp = pc.lastStartUp();
  const ThreeClocks clocks = ReadThreeClocks(pc);
  JudgeThreeClocks(row, Judge(TestKind::kPowerOff, machine.traits), clocks,
                   on.Now(pc.sincePowerOn()));
  return row;
}

}  // namespace

int PowerOffRolloverCount() {
  return static_cast<int>(kPowerOffs.size());
}

std::vector<ReportRow> PowerOffRollovers(const ReportMachine& machine) {
  std::vector<ReportRow> rows;
  for (const PowerOff& test : kPowerOffs) rows.push_back(RunOne(machine, test));
  return rows;
}

}  // namespace kronvel::report
