// SPDX-License-Identifier: MIT
// The date kept over a power cycle.
#include <chrono>
#include <iterator>

#include "clock/clock_writers.h"
#include "emulated/emulated_pc.h"
#include "pc/time_source.h"
#include "report/runs/machine_readings.h"
#include "report/runs/rollover_runs.h"

namespace kronvel::report {
namespace {

using namespace std::chrono_literals;

struct KeptDate {
  ClockDate date;
  bool throughDos;  // set through DOS, which writes the RTC from 3.3 on
};

// New Year's Day; a day whose day and month are not 01 (a BIOS that rewrites
// the year may damage those too); a year before the range some BIOSes take,
// which a later operating system's repair of 1900 leaves alone; and a date
// set through DOS.
constexpr KeptDate kDates[] = {
    {.date = {2000, 1, 1}, .throughDos = false},
    {.date = {2000, 3, 15}, .throughDos = false},
    {.date = {1993, 6, 15}, .throughDos = false},
    {.date = {2000, 3, 15}, .throughDos = true},
};
// Noon: the power cycle crosses no midnight.
constexpr ClockTime kSetTime{12, 0, 0, 0};
constexpr std::chrono::seconds kOff = 60s;

ReportRow RunOne(const ReportMachine& machine, const KeptDate& kept) {
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  if (kept.throughDos) {
    SetDosDate(pc, kept.date);
    SetDosTime(pc, kSetTime);
  } else {
    SetBiosDate(pc, kept.date);
    SetBiosTime(pc, kSetTime);
  }
  const TrueCalendar set(At(kept.date, kSetTime), pc.sincePowerOn());
  const LocalInstant off = set.Now(pc.sincePowerOn());
  pc.PowerCycle(kOff);
  const TrueCalendar on(off + kOff, pc.sincePowerOn());

  ReportRow row;
  row.kind = TestKind::kRetention;
  row.test = DateText(ClockReading::Of(kept.date, {})) + (kept.throughDos ? " via DOS" : "");
  row.readings.written = ClockReading::Of(kept.date, kSetTime);
  row.readings.writtenThroughDos = kept.throughDos;
  row.readings.startUp = pc.lastStartUp();
  JudgeThreeClocks(row, Judge(TestKind::kRetention, machine.traits), ReadThreeClocks(pc),
                   on.Now(pc.sincePowerOn()));
  return row;
}

}  // namespace

int DatesKeptCount() {
  return static_cast<int>(std::size(kDates));
}

std::vector<ReportRow> DatesKept(const ReportMachine& machine) {
  std::vector<ReportRow> rows;
  for (const KeptDate& kept : kDates) rows.push_back(RunOne(machine, kept));
  return rows;
}

}  // namespace kronvel::report
