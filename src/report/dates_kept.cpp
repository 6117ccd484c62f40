// The date kept over a power cycle.
#include <chrono>

#include "clock/clock_writers.h"
#include "platform/emulated_pc.h"
#include "platform/time_source.h"
#include "report/machine_readings.h"
#include "report/rollover_runs.h"

namespace kronvel::report {
namespace {

using namespace std::chrono_literals;

// New Year's Day, and a day whose day and month are not 01: a BIOS that
// rewrites the year may damage those too.
constexpr ClockDate kDates[] = {{2000, 1, 1}, {2000, 3, 15}};
// Noon: the power cycle crosses no midnight.
constexpr ClockTime kSetTime{12, 0, 0, 0};
constexpr std::chrono::seconds kOff = 60s;

ReportRow RunOne(const ReportMachine& machine, ClockDate date) {
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  SetBiosDate(pc, date);
  SetBiosTime(pc, kSetTime);
  const TrueCalendar set(At(date, kSetTime), pc.sincePowerOn());
  const LocalInstant off = set.Now(pc.sincePowerOn());
  pc.PowerCycle(kOff);
  const TrueCalendar on(off + kOff, pc.sincePowerOn());

  ReportRow row;
  row.kind = TestKind::kRetention;
  row.test = DateText(ClockReading::Of(date, {}));
  JudgeThreeClocks(row, Judge(TestKind::kRetention, machine.traits), ReadThreeClocks(pc),
                   on.Now(pc.sincePowerOn()));
  return row;
}

}  // namespace

std::vector<ReportRow> DatesKept(const ReportMachine& machine) {
  std::vector<ReportRow> rows;
  for (const ClockDate& date : kDates) rows.push_back(RunOne(machine, date));
  return rows;
}

}  // namespace kronvel::report
