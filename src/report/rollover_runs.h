#pragma once

#include <vector>

#include "report/report_machines.h"
#include "report/report_model.h"

namespace kronvel::report {

// The kinds of test on one machine, each machine of a kind fresh from
// kMachineStart on virtual time.

// Through the program's own main window, driven as a user would, for each of
// the seven tests with Change DOS Date and Year 2000 Correction off and on:
// what the DOS, RTC and BIOS rows show 10 s past midnight, and whether Restore
// brings DOS and the RTC back to the real date and time. Needs a QApplication.
// Throws std::runtime_error when the window system never paints the window.
std::vector<ReportRow> PowerOnRollovers(const ReportMachine& machine);

// The RTC set through the BIOS to 23:59:50 before each critical date, the
// machine off for 60 s and on: DOS, the RTC at its ports and the BIOS after
// the start-up.
std::vector<ReportRow> PowerOffRollovers(const ReportMachine& machine);

// A date set through the BIOS, a power cycle, the date read back.
std::vector<ReportRow> DatesKept(const ReportMachine& machine);

// Leap days set through DOS and through the BIOS; a day that does not exist
// refused by DOS, every clock left on the real date.
std::vector<ReportRow> LeapDays(const ReportMachine& machine);

// Midnights: the machine over two midnights with nobody asking DOS, and a
// program taking INT 1Ah 00h's report at midnight; on the bare machine, and
// with the program's window running, which passes each report on to DOS.
// Needs a QApplication.
std::vector<ReportRow> Midnights(const ReportMachine& machine);

}  // namespace kronvel::report
