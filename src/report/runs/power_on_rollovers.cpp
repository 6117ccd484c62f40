// SPDX-License-Identifier: MIT
// Power-on rollovers through the program's own window.
#include <stdexcept>
#include <string>

#include "report/runs/rollover_runs.h"
#include "report/runs/window_session.h"
#include "report/verdicts/judge.h"
#include "ui/rollover_tests.h"

namespace kronvel::report {
namespace {

using namespace std::chrono_literals;

// "10" seconds out: each test starts at 23:59:50 and is read 10 s past midnight.
constexpr int kSecondsOutItem = 3;
constexpr int kSecondsOut = 10;
constexpr int kSecondsPastMidnight = 10;
constexpr ClockTime kTestStart{23, 59, 60 - kSecondsOut, 0};
static_assert(kRolloverTests.size() == 7 && kSecondsOutItems[kSecondsOutItem] == "10");

// The window's two options, in the order the report runs them.
struct Options {
  bool changeDosDate;
  bool year2000Correction;
};
constexpr Options kOptions[] = {
    {.changeDosDate = false, .year2000Correction = false},
    {.changeDosDate = true, .year2000Correction = false},
    {.changeDosDate = false, .year2000Correction = true},
    {.changeDosDate = true, .year2000Correction = true},
};

std::string TestName(const RolloverTest& test) {
  constexpr std::string_view kPrefix = "Test ";
  std::string_view name = test.caption;
  if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  return std::string(name);
}

ReportRow RunOne(WindowSession& session, const TrueCalendar& real, const Judge& judge,
                 const RolloverTest& test, int item, Options options) {
  ReportRow row;
  row.kind = TestKind::kPowerOn;
  row.test = TestName(test);
  row.changeDosDate = options.changeDosDate;
  row.year2000Correction = options.year2000Correction;
  session.ChooseTest(item);
  session.ChooseSecondsOut(kSecondsOutItem);
  session.SetChangeDosDate(options.changeDosDate);
  session.SetYear2000Correction(options.year2000Correction);
  session.Simulate();
  session.Tick(1s);  // the start
  const TrueCalendar testCalendar(At(test.date, kTestStart), session.Now());
  for (int second = 0; second < kSecondsOut + kSecondsPastMidnight; ++second) session.Tick(1s);

  const auto now = session.Now();
  const LocalInstant testNow = testCalendar.Now(now);
  const ClockReading rtc = session.Shows(GridRow::kRtc);
  // A DOS left out of the test keeps the real date and time.
  row[Check::kDos] = judge.Clock(Check::kDos, session.Shows(GridRow::kDos),
                                 options.changeDosDate ? testNow : real.Now(now), kToTheSecond);
  row[Check::kRtc] = judge.Clock(Check::kRtc, rtc, testNow, kToTheSecond);
  row[Check::kBios] =
      judge.Clock(Check::kBios, session.Shows(GridRow::kBios), testNow, kToTheSecond);

  session.Restore();
  session.Tick(1s);
  // The RTC's true time is in its own scale: UTC on most Linux PCs.
  const LocalInstant realNow = real.Now(session.Now());
  row[Check::kRestore] =
      RestoreResult(judge.Clock(Check::kDos, session.DosAsRead(), realNow, kDosTick),
                    judge.Clock(Check::kRtc, session.Shows(GridRow::kRtc),
                                realNow + session.RtcAheadOfLocalTime(), kToTheSecond));
  return row;
}

}  // namespace

// DOS within a tick and the RTC within a second of the real date and time.
CheckResult RestoreResult(const CheckResult& dos, const CheckResult& rtc) {
  CheckResult result{.verdict = Verdict::kPass,
                     .shown = "DOS " + dos.shown + ", RTC " + rtc.shown,
                     .expected = "DOS " + dos.expected + ", RTC " + rtc.expected,
                     .reason = {},
                     .reasonCode = {},
                     .shownAt = {},
                     .expectedAt = {},
                     .toHundredths = false,
                     .parts = {dos, rtc}};
  for (const CheckResult* clock : {&dos, &rtc}) {
    if (clock->verdict == Verdict::kPass) continue;
    result.verdict = Verdict::kFail;
    if (!result.reason.empty()) result.reason += "; ";
    result.reason += "after Restore " + clock->reason;
    result.reasonCode = "restore-left-clock-wrong";
  }
  return result;
}

void ShowTheWindow(WindowSession& session) {
  if (!session.ShowAndPaint()) {
    throw std::runtime_error("the window system never asked the main window to paint");
  }
}

std::vector<ReportRow> PowerOnRollovers(const ReportMachine& machine) {
  WindowSession session(machine.config);
  ShowTheWindow(session);
  const TrueCalendar real(LocalInstant{*machine.config.start}, session.Now());
  return PowerOnRollovers(session, real, Judge(TestKind::kPowerOn, machine.traits));
}

std::vector<ReportRow> PowerOnRollovers(WindowSession& session, const TrueCalendar& real,
                                        const Judge& judge, bool changeDosDateAllowed) {
  session.SetReadBios(true);  // the BIOS rows are shown only on request
  std::vector<ReportRow> rows;
  for (int item = 0; item < static_cast<int>(kRolloverTests.size()); ++item) {
    const RolloverTest& test = kRolloverTests[static_cast<size_t>(item)];
    for (const Options& options : kOptions) {
      if (options.changeDosDate && !changeDosDateAllowed) {
        ReportRow row;
        row.kind = TestKind::kPowerOn;
        row.test = TestName(test);
        row.changeDosDate = true;
        row.year2000Correction = options.year2000Correction;
        rows.push_back(NotRunRow(std::move(row),
                                 "not run: Change DOS Date sets the system clock, which needs "
                                 "system-clock=writable",
                                 "system-clock-read-only"));
        continue;
      }
      rows.push_back(RunOne(session, real, judge, test, item, options));
    }
  }
  return rows;
}

ReportRow NotRunRow(ReportRow row, const std::string& reason, const std::string& reasonCode) {
  for (CheckResult& check : row.checks) check = CheckResult{};
  // Said once, on the row's first check.
  row.checks.front().reason = reason;
  row.checks.front().reasonCode = reasonCode;
  row.notRun = true;
  return row;
}

}  // namespace kronvel::report
