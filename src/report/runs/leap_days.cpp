// SPDX-License-Identifier: MIT
// Leap days set through DOS and the BIOS, and a 29 February that does not exist.
#include <chrono>
#include <iterator>

#include "clock/clock_writers.h"
#include "emulated/emulated_pc.h"
#include "pc/services.h"
#include "pc/time_source.h"
#include "report/runs/machine_readings.h"
#include "report/runs/rollover_runs.h"

namespace kronvel::report {
namespace {

using namespace std::chrono;

struct LeapDay {
  ClockDate date;
  bool exists;
};
constexpr LeapDay kLeapDays[] = {
    {.date = {2000, 2, 29}, .exists = true},  // 2000 is leap: divisible by 400
    {.date = {2004, 2, 29}, .exists = true},
    {.date = {2001, 2, 29}, .exists = false},
};

ReportRow RunOne(const ReportMachine& machine, const LeapDay& leap) {
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  const TrueCalendar real(LocalInstant{*machine.config.start}, pc.sincePowerOn());
  // Each clock takes a real day through its own service; a day that does not
  // exist goes to DOS alone, which must refuse it (the BIOS checks nothing).
  const uint8_t answer = SetDosDate(pc, leap.date);
  if (leap.exists) SetBiosDate(pc, leap.date);
  const LocalInstant realNow = real.Now(pc.sincePowerOn());
  // DOS (and through it the RTC) should now be on the leap day at the same
  // time of day; with a day that does not exist, still on the real date.
  const LocalInstant truth =
      leap.exists ? LocalInstant{local_days{year{leap.date.Year} / 2 / 29}.time_since_epoch() +
                                 (realNow - floor<days>(realNow))}
                  : realNow;

  const std::string name = DateText(ClockReading::Of(leap.date, {}));
  ReportRow row;
  row.kind = TestKind::kLeapDay;
  row.test = name;
  JudgeThreeClocks(row, Judge(TestKind::kLeapDay, machine.traits), ReadThreeClocks(pc), truth);

  CheckResult& dos = row[Check::kDos];
  const bool refused = answer == dos::kRejected;
  if (leap.exists && refused) {
    dos.verdict = Verdict::kFail;
    dos.reason = "DOS refused " + name + " (AL = FFh)";
    dos.reasonCode = "dos-refused-date";
  } else if (!leap.exists) {
    dos.expected = "refused, " + dos.expected;
    dos.shown = (refused ? "refused, " : "taken, ") + dos.shown;
    if (!refused) {
      dos.verdict = Verdict::kFail;
      dos.reason = "DOS took " + name + ", a day that does not exist";
      dos.reasonCode = "dos-took-no-such-day";
    }
  }
  return row;
}

}  // namespace

int LeapDayCount() {
  return static_cast<int>(std::size(kLeapDays));
}

std::vector<ReportRow> LeapDays(const ReportMachine& machine) {
  std::vector<ReportRow> rows;
  for (const LeapDay& leap : kLeapDays) rows.push_back(RunOne(machine, leap));
  return rows;
}

}  // namespace kronvel::report
