#pragma once

#include <string>
#include <vector>

#include "report/report_machines.h"
#include "report/report_model.h"

namespace kronvel::report {

// An aligned table, one line per profile and test, then the passes and fails
// per profile and per check.
std::string TextReport(const Report& report);

// One JSON document: the profiles with their traits, every row and every
// verdict, and the counts (docs/report-format.md).
std::string JsonReport(const Report& report);

// One self-contained XHTML-compatible page, with no script and no external
// resource: the tests by profiles as a coloured grid, each cell's details on
// hover and, below the grid, every row of every profile.
std::string HtmlReport(const Report& report);

// One line per profile: its name, what it is and its traits.
std::string ProfileList(const std::vector<ReportMachine>& machines);

// "power-on", "DOS date on, Y2K off": what a row's options were.
std::string OptionsText(const ReportRow& row);

}  // namespace kronvel::report
