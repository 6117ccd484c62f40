// SPDX-License-Identifier: MIT
#include "report/runs/report_run.h"

#include <iterator>

#include "report/runs/rollover_runs.h"
#include "report/verdicts/clock_reading.h"
#include "report/verdicts/judge.h"

namespace kronvel::report {
namespace {

void Append(std::vector<ReportRow>& rows, std::vector<ReportRow> more) {
  rows.insert(rows.end(), std::make_move_iterator(more.begin()),
              std::make_move_iterator(more.end()));
}

}  // namespace

ProfileReport RunProfile(const ReportMachine& machine) {
  ProfileReport report{.profile = machine.summary, .rows = {}};
  // One window for the profile: the midnights follow the rollovers in it.
  WindowSession session(machine.config);
  ShowTheWindow(session);
  const TrueCalendar real(LocalInstant{*machine.config.start}, session.Now());
  Append(report.rows, PowerOnRollovers(session, real, Judge(TestKind::kPowerOn, machine.traits)));
  Append(report.rows, PowerOffRollovers(machine));
  Append(report.rows, DatesKept(machine));
  Append(report.rows, LeapDays(machine));
  Append(report.rows, Midnights(session, machine));
  return report;
}

Report RunReport(const std::vector<ReportMachine>& machines) {
  Report report{.machineStart = ClockReading::Of(LocalInstant{kMachineStart}),
                .machine = {},
                .rtcScale = {},
                .rtcScaleFrom = {},
                .profiles = {}};
  for (const ReportMachine& machine : machines) report.profiles.push_back(RunProfile(machine));
  return report;
}

}  // namespace kronvel::report
