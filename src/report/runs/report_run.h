// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "report/report_model.h"
#include "report/runs/report_machines.h"

namespace kronvel::report {

// Every test on one machine, in the order of the report: power-on rollovers,
// power-off rollovers, dates kept, leap days, midnights, DOS programs. Needs a QApplication.
ProfileReport RunProfile(const ReportMachine& machine);

// The whole report over these machines, in their order.
Report RunReport(const std::vector<ReportMachine>& machines);

}  // namespace kronvel::report
