// SPDX-License-Identifier: MIT
#include "report/runs/report_run.h"

#include <iterator>

#include "report/runs/rollover_runs.h"
#include "report/verdicts/clock_reading.h"
#include "report/verdicts/judge.h"

namespace kronvel::report {
namespace {

// A kind's rows, each told as done: on virtual time they all finish at once.
void Append(std::vector<ReportRow>& rows, std::vector<ReportRow> more, RunProgress* progress,
            const std::string& profile) {
  // Tell the rows before the move below, which leaves the strings in `more` unspecified.
  if (progress) {
    for (const ReportRow& row : more) progress->RowDone(profile, row);
  }
  rows.insert(rows.end(), std::make_move_iterator(more.begin()),
              std::make_move_iterator(more.end()));
}

}  // namespace

// PowerOnRollovers takes `progress` itself and tells each row as it finishes, so its rows are
// assigned directly; passing them through Append as well would tell them twice.
ProfileReport RunProfile(const ReportMachine& machine, RunProgress* progress) {
  ProfileReport report{.profile = machine.summary, .rows = {}};
  const std::string& name = machine.summary.name;
  // One window for the profile: the midnights follow the rollovers in it.
  WindowSession session(machine.config);
  ShowTheWindow(session);
  // Ties the configured start to the session's present time, so that only time passing from here
  // on moves the true calendar. `config.start` must hold a value.
  const TrueCalendar real(LocalInstant{*machine.config.start}, session.Now());
  report.rows = PowerOnRollovers(session, real, Judge(TestKind::kPowerOn, machine.traits), true,
                                 progress, name);
  Append(report.rows, PowerOffRollovers(machine), progress, name);
  Append(report.rows, DatesKept(machine), progress, name);
  Append(report.rows, LeapDays(machine), progress, name);
  Append(report.rows, Midnights(session, machine), progress, name);
  Append(report.rows, DosPrograms(machine), progress, name);
  return report;
}

// These counts mirror the kinds RunProfile runs. A kind added to one and not the other makes the
// announced plan disagree with the rows told.
int RowsPerMachine() {
  return PowerOnRolloverCount() + PowerOffRolloverCount() + DatesKeptCount() + LeapDayCount() +
         MidnightCount() + DosProgramCount();
}

Report RunReport(const std::vector<ReportMachine>& machines, RunProgress* progress) {
  if (progress) {
    // The plan goes out before any machine is built: with 4 machines and 50 rows each it would
    // announce 200 rows.
    progress->Starting({.rows = static_cast<int>(machines.size()) * RowsPerMachine(),
                        .notRun = 0,
                        .realTime = {}});
  }
  Report report{.machineStart = ClockReading::Of(LocalInstant{kMachineStart}),
                .machine = {},
                .rtcScale = {},
                .rtcScaleFrom = {},
                .profiles = {}};
  for (const ReportMachine& machine : machines) {
    report.profiles.push_back(RunProfile(machine, progress));
  }
  return report;
}

}  // namespace kronvel::report
