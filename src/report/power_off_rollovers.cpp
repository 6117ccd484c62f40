// Power-off rollovers: the machine switched off over a critical midnight.
#include <array>
#include <chrono>

#include "clock/clock_writers.h"
#include "platform/emulated_pc.h"
#include "platform/time_source.h"
#include "report/machine_readings.h"
#include "report/rollover_runs.h"
#include "ui/rollover_tests.h"

namespace kronvel::report {
namespace {

using namespace std::chrono_literals;

// With 60 seconds off, the power comes back at 00:00:50 on the next day, so midnight always falls
// while the machine is off.
constexpr ClockTime kBeforeMidnight{23, 59, 50, 0};
constexpr std::chrono::seconds kOff = 60s;

// The seven tests' dates and the last day DOS can hold.
constexpr auto kDates = [] {
  // One slot more than there are tests; the last one is for 2099-12-31.
  std::array<ClockDate, kRolloverTests.size() + 1> dates{};
  for (size_t i = 0; i < kRolloverTests.size(); ++i) dates[i] = kRolloverTests[i].date;
  dates.back() = {2099, 12, 31};
  return dates;
}();

ReportRow RunOne(const ReportMachine& machine, ClockDate date) {
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  SetBiosDate(pc, date);
  SetBiosTime(pc, kBeforeMidnight);
  // Ties the true calendar to machine time once the clock is set, so that the moment of switching
  // off can be read from it.
  const TrueCalendar set(At(date, kBeforeMidnight), pc.sincePowerOn());
  const LocalInstant off = set.Now(pc.sincePowerOn());
  pc.PowerCycle(kOff);  // machine time starts again at power-on
  // The first calendar counts from the earlier power-on and no longer fits. This one starts from
  // the true time at switch-off plus the time off, and gives the truth the clocks are judged by.
  const TrueCalendar on(off + kOff, pc.sincePowerOn());

  ReportRow row;
  row.kind = TestKind::kPowerOff;
  row.test = DateText(ClockReading::Of(date, {}));
  const ThreeClocks clocks = ReadThreeClocks(pc);
  JudgeThreeClocks(row, Judge(TestKind::kPowerOff, machine.traits), clocks,
                   on.Now(pc.sincePowerOn()));
  return row;
}

}  // namespace

// Each date gets a machine of its own, so nothing one test leaves behind reaches the next.
std::vector<ReportRow> PowerOffRollovers(const ReportMachine& machine) {
  std::vector<ReportRow> rows;
  for (const ClockDate& date : kDates) rows.push_back(RunOne(machine, date));
  return rows;
}

}  // namespace kronvel::report
