// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "report/report_model.h"
#include "report/runs/report_machines.h"
#include "report/runs/run_progress.h"

namespace kronvel::report {

// Every test on one machine, in the order of the report: power-on rollovers,
// power-off rollovers, dates kept, leap days, midnights, DOS programs. Needs a
// QApplication.
// Each row is told to `progress` as it finishes.
ProfileReport RunProfile(const ReportMachine& machine, RunProgress* progress = nullptr);

// The rows of one machine's report.
int RowsPerMachine();

// The whole report over these machines, in their order; `progress` hears
// the plan first, then every row.
Report RunReport(const std::vector<ReportMachine>& machines, RunProgress* progress = nullptr);

}  // namespace kronvel::report
