// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kronvel {

// Set (to anything) in the environment, this makes the program print one line
// to stderr at start, naming the help file it would open and whether it reads:
//   help-file <absolute path> topics=<count>
//   help-file not-found <name>
//   help-file unreadable <path>: <reason>
// so that a check of an installed tree can tell which copy the program uses.
inline constexpr const char* kHelpFileReportVariable = "KRONVEL_REPORT_HELP_FILE";

// Reports `name` as the help engine would look it up, when the variable is set.
void ReportHelpFile(const QString& name);

}  // namespace kronvel
