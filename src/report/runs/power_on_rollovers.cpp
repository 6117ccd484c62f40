// SPDX-License-Identifier: MIT
// Power-on rollovers through the program's own window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "emulated/bios/config_crc.h"
#include "emulated/emulated_pc.h"
#include "pc/rtc_registers.h"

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
  bool readBios = true;
};
// The change of century once more with Read Bios off: with no program reading
// the date through the BIOS, nothing calls a BIOS's repair when read.
constexpr Options kNoBiosReader{
    .changeDosDate = false, .year2000Correction = false, .readBios = false};
constexpr int kCenturyTest = 0;
static_assert(kRolloverTests[kCenturyTest].date.Year == 1999);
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

// A machine that keeps a CRC of its configuration at 32h, where the test has
// damaged it (Year 2000 Correction writes a century there): what the RTC row
// read as the century, the CRC's high byte and the machine's own century. None
// where the CRC matches, and on the caller's machine.
std::optional<RowReadings::ConfigCrcDamage> ConfigCrcDamage(WindowSession& session) {
  EmulatedPc* pc = session.Emulated();
  if (!pc || pc->configCrcMatches()) return std::nullopt;
  return RowReadings::ConfigCrcDamage{
      .at32h = pc->cmos(rtc::kConfigChecksumHigh),
      .crcHigh =
          static_cast<uint8_t>(ConfigCrc([pc](uint8_t index) { return pc->cmos(index); }) >> 8),
      .century = pc->cmos(CenturyByteOf(pc->traits().century)),
      .postError = 0};
}

// The power-on after a test that damaged the CRC shows what that machine did
// (the date and time go on); the setup then saves the configuration again, as
// it asks, so that the next test starts as this one did. An RTC row that read
// the damage as a century is no right RTC.
void PowerOnAfterCrcDamage(WindowSession& session, ReportRow& row) {
  EmulatedPc* pc = session.Emulated();
  auto& damage = row.readings.configCrc;
  if (!pc || !damage) return;
  if (!pc->configCrcMatches()) {
    pc->PowerCycle(std::chrono::nanoseconds{0});
    damage->postError = pc->lastStartUp().postError;
    pc->SaveConfiguration();
  }
  CheckResult& rtc = row[Check::kRtc];
  if (rtc.verdict != Verdict::kPass) return;
  rtc.verdict = Verdict::kFail;
  char text[160];
  std::snprintf(text, sizeof text,
                "RTC shows %s: Year 2000 Correction wrote the configuration CRC at 32h (%02X over "
                "its high byte %02X), the century at 37h holding %02X",
                rtc.shown.c_str(), damage->at32h, damage->crcHigh, damage->century);
  rtc.reason = text;
  if (damage->postError != 0) {
    rtc.reason += "; the next power-on reported error " + std::to_string(damage->postError) +
                  " (CMOS checksum), the date and time going on";
  }
  rtc.reasonCode = "correction-wrote-config-crc";
}

ReportRow RunOne(WindowSession& session, const TrueCalendar& real, const Judge& judge,
                 const RolloverTest& test, int item, Options options) {
  ReportRow row;
  row.kind = TestKind::kPowerOn;
  row.test = TestName(test) + (options.readBios ? "" : " Read Bios off");
  row.changeDosDate = options.changeDosDate;
  row.year2000Correction = options.year2000Correction;
  if (!options.readBios) row.readBios = false;
  session.ChooseTest(item);
  session.ChooseSecondsOut(kSecondsOutItem);
  session.SetChangeDosDate(options.changeDosDate);
  session.SetYear2000Correction(options.year2000Correction);
  session.SetReadBios(options.readBios);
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
  if (options.readBios) {
    row[Check::kBios] =
        judge.Clock(Check::kBios, session.Shows(GridRow::kBios), testNow, kToTheSecond);
  } else {
    row[Check::kBios].reason = "BIOS not read: Read Bios off, the window shows no BIOS row";
    row[Check::kBios].reasonCode = "bios-not-read";
  }

  row.readings.configCrc = ConfigCrcDamage(session);

  session.Restore();
  session.Tick(1s);
  // The RTC's true time is in its own scale: UTC on most Linux PCs.
  const LocalInstant realNow = real.Now(session.Now());
  row[Check::kRestore] =
      RestoreResult(judge.Clock(Check::kDos, session.DosAsRead(), realNow, kDosTick),
                    judge.Clock(Check::kRtc, session.Shows(GridRow::kRtc),
                                realNow + session.RtcAheadOfLocalTime(), kToTheSecond));
  session.SetReadBios(true);
  PowerOnAfterCrcDamage(session, row);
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

// Each test with each of the options, and the change of century with Read Bios off.
int PowerOnRolloverCount() {
  return static_cast<int>(kRolloverTests.size() * std::size(kOptions)) + 1;
}

int PowerOnRolloversRun(bool changeDosDateAllowed) {
  const auto run = std::ranges::count_if(
      kOptions, [&](const Options& o) { return changeDosDateAllowed || !o.changeDosDate; });
  return static_cast<int>(kRolloverTests.size() * static_cast<size_t>(run)) + 1;
}

std::chrono::seconds PowerOnRowTime() {
  // The start's tick, the test's ticks, the tick after Restore, and up to a
  // second for Restore to meet the system clock's second.
  return 1s + std::chrono::seconds{kSecondsOut + kSecondsPastMidnight} + 1s + 1s;
}

std::vector<ReportRow> PowerOnRollovers(WindowSession& session, const TrueCalendar& real,
                                        const Judge& judge, bool changeDosDateAllowed,
                                        RunProgress* progress, const std::string& profile) {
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
      if (progress) progress->RowDone(profile, rows.back());
    }
    if (item == kCenturyTest) {
      rows.push_back(RunOne(session, real, judge, test, item, kNoBiosReader));
      if (progress) progress->RowDone(profile, rows.back());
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
