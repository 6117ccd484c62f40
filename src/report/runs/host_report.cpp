// SPDX-License-Identifier: MIT
#include "report/runs/host_report.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "clock/rtc_access.h"
#include "pc/bcd_digits.h"
#include "pc/rtc_registers.h"
#include "report/runs/machine_readings.h"
#include "report/runs/report_machines.h"
#include "report/runs/rollover_runs.h"
#include "report/runs/window_session.h"
#include "report/verdicts/clock_reading.h"
#include "report/verdicts/judge.h"
#include "ui/main_window.h"

namespace kronvel::report {
namespace {

// The rows of the tests the host does not run, named as the emulated PC's
// report names them: its default profile's, with every check cleared.
std::vector<ReportRow> NotRunOnTheHost() {
  const ReportMachine model = AllReportMachines().front();
  const std::pair<std::vector<ReportRow>, const char*> kinds[] = {
      {PowerOffRollovers(model), "not run on the host: it switches the computer off"},
      {DatesKept(model), "not run on the host: it switches the computer off"},
      {LeapDays(model), "not run on the host: it sets the date outside the window"},
      {Midnights(model), "not run on the host: it sets the date to wait for midnights"},
      {DosPrograms(model), "not run on the host: its programs run on the emulated PC's CPU"},
  };
  std::vector<ReportRow> rows;
  for (const auto& [kind, reason] : kinds) {
    for (const ReportRow& row : kind) rows.push_back(NotRunRow(row, reason, "not-run-on-host"));
  }
  return rows;
}

using namespace std::chrono_literals;

// What the computer's RTC does at the next century's first critical dates:
// written at the ports (the driver without the ACPI century refuses years
// past 2069), ten seconds before midnight, read ten seconds after.
struct CenturyDate {
  const char* test;
  ClockDate date;
  ClockDate next;
};
constexpr CenturyDate kCenturyDates[] = {
    {.test = "2099->2100", .date = {2099, 12, 31}, .next = {2100, 1, 1}},
    {.test = "2100 Leap Year", .date = {2100, 2, 28}, .next = {2100, 3, 1}},
};
constexpr ClockTime kBeforeMidnight{23, 59, 50, 0};
constexpr ClockTime kAfterMidnight{0, 0, 10, 0};
constexpr int kSecondsAcross = 20;

void WriteChipDate(Pc& pc, ClockDate date, ClockTime time) {
  constexpr std::array<uint8_t, 7> kIndices{rtc::kSeconds,    rtc::kMinutes, rtc::kHours,
                                            rtc::kDayOfMonth, rtc::kMonth,   rtc::kYear,
                                            rtc::kCentury};
  const std::array<uint8_t, 7> bytes{ToPackedBcd(time.Second),    ToPackedBcd(time.Minute),
                                     ToPackedBcd(time.Hour),      ToPackedBcd(date.Day),
                                     ToPackedBcd(date.Month),     ToPackedBcd(date.Year % 100),
                                     ToPackedBcd(date.Year / 100)};
  WriteRtcBytes(pc, kIndices, bytes);
}

ReportRow CenturyRow(WindowSession& session, const HostReportMachine& machine,
                     const TrueCalendar& real, const Judge& judge, const CenturyDate& test) {
  ReportRow row;
  row.kind = TestKind::kPowerOn;
  row.test = test.test;
  row.changeDosDate = false;
  row.year2000Correction = false;
  WriteChipDate(machine.pc, test.date, kBeforeMidnight);
  for (int second = 0; second < kSecondsAcross; ++second) session.Tick(1s);
  const ThreeClocks clocks = ReadThreeClocks(machine.pc);
  JudgeThreeClocks(row, judge, clocks, At(test.next, kAfterMidnight));
  // DOS was left out: it keeps the true date and time.
  row[Check::kDos] = judge.Clock(Check::kDos, clocks.dos, real.Now(session.Now()), kToTheSecond);

  const bool restored = machine.putTrueTimeOnRtc && machine.putTrueTimeOnRtc();
  session.Tick(1s);
  const LocalInstant realNow = real.Now(session.Now());
  const ThreeClocks after = ReadThreeClocks(machine.pc);
  CheckResult dos = judge.Clock(Check::kDos, after.dos, realNow, kToTheSecond);
  CheckResult rtc =
      judge.Clock(Check::kRtc, after.rtc, realNow + machine.pc.rtcAheadOfLocalTime(), kToTheSecond);
  if (!restored && rtc.verdict == Verdict::kPass) {
    rtc.verdict = Verdict::kFail;
    rtc.reason = "the RTC could not be set back";
  }
  row[Check::kRestore] = RestoreResult(dos, rtc);
  return row;
}

}  // namespace

Report RunHostReport(const HostReportMachine& machine, RunProgress* progress) {
  // Refused before anything is written: a test whose true date could not be
  // put back would leave the clocks on the test's.
  if (machine.testRefusal) {
    if (const auto refusal = machine.testRefusal()) {
      throw std::runtime_error("no test is run: " + *refusal);
    }
  }
  std::vector<ReportRow> notRun = NotRunOnTheHost();
  if (progress) {
    const int rows = PowerOnRolloversRun(machine.systemClockWritable) +
                     static_cast<int>(std::size(kCenturyDates));
    progress->Starting({.rows = rows,
                        .notRun = PowerOnRolloverCount() +
                                  static_cast<int>(std::size(kCenturyDates)) - rows +
                                  static_cast<int>(notRun.size()),
                        .realTime = rows * PowerOnRowTime()});
  }
  const auto owned = machine.virtualTime
                         ? std::make_unique<WindowSession>(machine.pc, *machine.virtualTime)
                         : std::make_unique<WindowSession>(machine.pc, machine.realTime);
  WindowSession& session = *owned;
  // The window is driven by the report: no box may wait for a user. The
  // report's entry gives the 11-minute warning itself.
  session.Window().SetLiveMachine({.systemClockWritable = machine.systemClockWritable,
                                   .rtcKeptInStep = {},
                                   .inStepWarned = true,
                                   .testRefusal = {}});
  ShowTheWindow(session);
  const LocalInstant start = machine.localNow();
  const TrueCalendar real(start, session.Now());
  // The kernel's and the chip's ways are the computer's own; its fails are
  // explained as on a PC/AT, whose chip leaves the century in RAM.
  const Judge judge(TestKind::kPowerOn, AllReportMachines().front().traits);

  ProfileReport profile{.profile = machine.summary, .rows = {}};
  profile.rows = PowerOnRollovers(session, real, judge, machine.systemClockWritable, progress,
                                  machine.summary.name);
  // The window only watches these rows: neither of its options acts on them.
  session.SetChangeDosDate(false);
  session.SetYear2000Correction(false);
  for (const CenturyDate& test : kCenturyDates) {
    profile.rows.push_back(CenturyRow(session, machine, real, judge, test));
    if (progress) progress->RowDone(machine.summary.name, profile.rows.back());
  }
  for (ReportRow& row : notRun) profile.rows.push_back(std::move(row));
  return Report{.machineStart = ClockReading::Of(start),
                .machine = machine.summary.description,
                .rtcScale = machine.rtcScale,
                .rtcScaleFrom = machine.rtcScaleFrom,
                .profiles = {std::move(profile)}};
}

}  // namespace kronvel::report
