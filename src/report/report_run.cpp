/*
 * Runs four kinds of test on each machine in turn and gathers their rows into one report, profiles
 * in the order of the machines given.
 */
#include "report/report_run.h"

#include <iterator>

#include "report/clock_reading.h"
#include "report/rollover_runs.h"

namespace kronvel::report {
namespace {

void Append(std::vector<ReportRow>& rows, std::vector<ReportRow> more) {
  rows.insert(rows.end(), std::make_move_iterator(more.begin()),
              std::make_move_iterator(more.end()));
}

}  // namespace

ProfileReport RunProfile(const ReportMachine& machine) {
  ProfileReport report{.profile = machine.summary, .rows = {}};
  // The order of these calls is the order of the profile's rows. Needs a QApplication; a window
  // never painted throws through RunReport, and no report is returned.
  Append(report.rows, PowerOnRollovers(machine));
  Append(report.rows, PowerOffRollovers(machine));
  Append(report.rows, DatesKept(machine));
  Append(report.rows, LeapDays(machine));
  return report;
}

Report RunReport(const std::vector<ReportMachine>& machines) {
  Report report{.machineStart = DateTimeText(ClockReading::Of(LocalInstant{kMachineStart})),
                .machine = {},
                .profiles = {}};
  // No machines: a report without profiles.
  for (const ReportMachine& machine : machines) report.profiles.push_back(RunProfile(machine));
  return report;
}

}  // namespace kronvel::report
