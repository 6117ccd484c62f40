// SPDX-License-Identifier: MIT
#include "report/runs/host_report.h"

#include <utility>
#include <vector>

#include "report/runs/report_machines.h"
#include "report/runs/rollover_runs.h"
#include "report/runs/window_session.h"
#include "report/verdicts/clock_reading.h"
#include "report/verdicts/judge.h"
#include "ui/main_window.h"

namespace kronvel::report {
namespace {

// The rows of the tests the host does not run, named as the emulated PC's
// report names them: its default profile's, with every check cleared.
std::vector<ReportRow> NotRunOnTheHost() {
  const ReportMachine model = AllReportMachines().front();
  const std::pair<std::vector<ReportRow>, const char*> kinds[] = {
      {PowerOffRollovers(model), "not run on the host: it switches the computer off"},
      {DatesKept(model), "not run on the host: it switches the computer off"},
      {LeapDays(model), "not run on the host: it sets the date outside the window"},
      {Midnights(model), "not run on the host: it sets the date to wait for midnights"},
      {DosPrograms(model), "not run on the host: its programs run on the emulated PC's CPU"},
  };
  std::vector<ReportRow> rows;
  for (const auto& [kind, reason] : kinds) {
    for (const ReportRow& row : kind) rows.push_back(NotRunRow(row, reason, "not-run-on-host"));
  }
  return rows;
}

}  // namespace

Report RunHostReport(const HostReportMachine& machine, RunProgress* progress) {
  std::vector<ReportRow> notRun = NotRunOnTheHost();
  if (progress) {
    const int rows = PowerOnRolloversRun(machine.systemClockWritable);
    progress->Starting({.rows = rows,
                        .notRun = PowerOnRolloverCount() - rows + static_cast<int>(notRun.size()),
                        .realTime = rows * PowerOnRowTime()});
  }
  WindowSession session(machine.pc, machine.realTime);
  // The window is driven by the report: no box may wait for a user. The
  // report's entry gives the 11-minute warning itself.
  session.Window().SetLiveMachine({.systemClockWritable = machine.systemClockWritable,
                                   .rtcKeptInStep = {},
                                   .inStepWarned = true});
  ShowTheWindow(session);
  const LocalInstant start = machine.localNow();
  const TrueCalendar real(start, session.Now());
  // The kernel's and the chip's ways are the computer's own; its fails are
  // explained as on a PC/AT, whose chip leaves the century in RAM.
  const Judge judge(TestKind::kPowerOn, AllReportMachines().front().traits);

  ProfileReport profile{.profile = machine.summary, .rows = {}};
  profile.rows = PowerOnRollovers(session, real, judge, machine.systemClockWritable, progress,
                                  machine.summary.name);
  for (ReportRow& row : notRun) profile.rows.push_back(std::move(row));
  return Report{.machineStart = ClockReading::Of(start),
                .machine = machine.summary.description,
                .profiles = {std::move(profile)}};
}

}  // namespace kronvel::report
