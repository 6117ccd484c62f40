// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "report/report_model.h"
#include "report/runs/report_machines.h"
#include "report/runs/run_progress.h"
#include "report/runs/window_session.h"
#include "report/verdicts/clock_reading.h"
#include "report/verdicts/judge.h"

namespace kronvel::report {

// The kinds of test on one machine, each machine of a kind fresh from
// kMachineStart on virtual time.

// Through the program's own main window, driven as a user would, for each of
// the seven tests with Change DOS Date and Year 2000 Correction off and on:
// what the DOS, RTC and BIOS rows show 10 s past midnight, and whether Restore
// brings DOS and the RTC back to the real date and time. Needs a QApplication.
// Throws std::runtime_error when the window system never paints the window.
std::vector<ReportRow> PowerOnRollovers(const ReportMachine& machine);
// The same in a window already shown, against the true calendar `real`; the
// rows with Change DOS Date on are "not run" unless allowed. Each row run is
// told to `progress` as it finishes.
std::vector<ReportRow> PowerOnRollovers(WindowSession& session, const TrueCalendar& real,
                                        const Judge& judge, bool changeDosDateAllowed = true,
                                        RunProgress* progress = nullptr,
                                        const std::string& profile = {});
// The power-on rows, and how many of them run where Change DOS Date is not allowed.
int PowerOnRolloverCount();
int PowerOnRolloversRun(bool changeDosDateAllowed);
// About how long one power-on row takes on real time: the seconds out, the
// seconds read past midnight, Restore in phase with the second, the ticks between.
std::chrono::seconds PowerOnRowTime();

// The Restore check: DOS and the RTC each judged against the true time, one
// verdict, the reasons of both.
CheckResult RestoreResult(const CheckResult& dos, const CheckResult& rtc);

// Shows the session's window and lets the window system paint it; throws
// std::runtime_error when it never asks.
void ShowTheWindow(WindowSession& session);

// A row of a test that was not run, and why, in words and as a key: no check
// judged, the reason on its first.
ReportRow NotRunRow(ReportRow row, const std::string& reason, const std::string& reasonCode);

// The RTC set through the BIOS to 23:59:50 before each critical date, the
// machine off for 60 s and on: DOS, the RTC at its ports and the BIOS after
// the start-up.
std::vector<ReportRow> PowerOffRollovers(const ReportMachine& machine);
int PowerOffRolloverCount();

// A date set through the BIOS, a power cycle, the date read back.
std::vector<ReportRow> DatesKept(const ReportMachine& machine);
int DatesKeptCount();

// Leap days set through DOS and through the BIOS; a day that does not exist
// refused by DOS, every clock left on the real date.
std::vector<ReportRow> LeapDays(const ReportMachine& machine);
int LeapDayCount();

// Midnights: the machine over two midnights with nobody asking DOS, and a
// program taking INT 1Ah 00h's report at midnight; on the bare machine, and
// with the program's window running, which passes each report on to DOS.
// Needs a QApplication.
std::vector<ReportRow> Midnights(const ReportMachine& machine);
// The same with the window of a session already shown, whatever it ran before.
std::vector<ReportRow> Midnights(WindowSession& session, const ReportMachine& machine);
int MidnightCount();

// The project's DOS probes (dos/probes), each run on a fresh machine's CPU:
// the clocks each read, judged against the true calendar.
std::vector<ReportRow> DosPrograms(const ReportMachine& machine);
int DosProgramCount();

}  // namespace kronvel::report
