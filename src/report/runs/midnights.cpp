// SPDX-License-Identifier: MIT
// Midnights that DOS hears of late or never: the machine running over two
// midnights with nobody asking DOS, and a program taking INT 1Ah 00h's report
// at midnight, each on the bare machine and with the program's window running.
#include <chrono>

#include "clock/clock_writers.h"
#include "emulated/emulated_pc.h"
#include "pc/services.h"
#include "pc/time_source.h"
#include "report/runs/machine_readings.h"
#include "report/runs/rollover_runs.h"
#include "report/runs/window_session.h"

namespace kronvel::report {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr ClockTime kBeforeMidnight{23, 59, 50, 0};
constexpr seconds kPastMidnight = 20s;  // from 23:59:50 to 00:00:10
// The clocks are read half a second later, in the middle of their second: DOS,
// with its hundredths, gains 2.7 ticks at every midnight (its day is 1800B0h
// ticks).
constexpr milliseconds kIntoTheSecond = 500ms;
// From 00:00:10 to 23:59:50 of the same day: no midnight on the way.
constexpr seconds kToTheNextEvening = 24h - kPastMidnight;

// The test's day: the machine's start date.
ClockDate StartDay(const ReportMachine& machine) {
  const year_month_day ymd{floor<days>(*machine.config.start)};
  return {static_cast<uint16_t>(static_cast<int>(ymd.year())),
          static_cast<uint8_t>(static_cast<unsigned>(ymd.month())),
          static_cast<uint8_t>(static_cast<unsigned>(ymd.day()))};
}

// The day's evening set in every clock: the BIOS first, then DOS (a DOS
// before 3.3 does not set the RTC itself).
void SetBeforeMidnight(Pc& pc, ClockDate day) {
  SetBiosDate(pc, day);
  SetBiosTime(pc, kBeforeMidnight);
  SetDosDate(pc, day);
  SetDosTime(pc, kBeforeMidnight);
}

ReportRow Judged(const ReportMachine& machine, const char* test, Pc& pc, const TrueCalendar& set,
                 nanoseconds setAt, nanoseconds now, int reportTaken) {
  ReportRow row;
  row.kind = TestKind::kMidnight;
  row.test = test;
  const LocalInstant before = set.Now(setAt);
  const LocalInstant truth = set.Now(now);
  row.readings.written = ClockReading::Of(before);
  row.readings.dosBefore = ClockReading::Of(before);
  row.readings.midnights = static_cast<int>((floor<days>(truth) - floor<days>(before)).count());
  row.readings.reportTaken = reportTaken;
  JudgeThreeClocks(row, Judge(TestKind::kMidnight, machine.traits), ReadThreeClocks(pc), truth);
  return row;
}

// Nobody reads the tick count over two midnights, or another program reads it
// just after one: what DOS makes of the BIOS's report afterwards.
ReportRow OnTheBareMachine(const ReportMachine& machine, bool programTakesReport) {
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  SetBeforeMidnight(pc, StartDay(machine));
  const nanoseconds setAt = pc.sincePowerOn();
  const TrueCalendar set(At(StartDay(machine), kBeforeMidnight), setAt);
  int taken = 0;
  if (programTakesReport) {
    time.advance(kPastMidnight);
    Regs regs;
    regs.setAh(bios::kReadTickCount);
    pc.intr(kBiosTimeVector, regs);
    taken = regs.al();
    time.advance(kIntoTheSecond);
  } else {
    time.advance(kPastMidnight + 24h + kIntoTheSecond);
  }
  return Judged(machine, programTakesReport ? "00h taken at midnight" : "two midnights unread", pc,
                set, setAt, pc.sincePowerOn(), taken);
}

// The same with the window running: its timer reads the tick count about
// once a second and passes each midnight's report on to DOS.
std::vector<ReportRow> WithTheWindow(WindowSession& session, const ReportMachine& machine) {
  std::vector<ReportRow> rows;
  EmulatedPc& pc = session.Machine();
  const ClockDate day = StartDay(machine);

  SetBeforeMidnight(pc, day);
  nanoseconds setAt = pc.sincePowerOn();
  const TrueCalendar first(At(day, kBeforeMidnight), setAt);
  session.Tick(kPastMidnight);
  session.Tick(kToTheNextEvening);
  session.Tick(kPastMidnight + kIntoTheSecond);
  rows.push_back(
      Judged(machine, "two midnights, window on", pc, first, setAt, pc.sincePowerOn(), 0));

  // The window's own read at midnight takes the report, and passes it on.
  SetBeforeMidnight(pc, day);
  setAt = pc.sincePowerOn();
  const TrueCalendar second(At(day, kBeforeMidnight), setAt);
  session.Tick(kPastMidnight + kIntoTheSecond);
  rows.push_back(
      Judged(machine, "00h taken by the window", pc, second, setAt, pc.sincePowerOn(), 0));
  return rows;
}

}  // namespace

std::vector<ReportRow> Midnights(const ReportMachine& machine) {
  WindowSession session(machine.config);
  ShowTheWindow(session);
  return Midnights(session, machine);
}

int MidnightCount() {
  return 4;  // two on the bare machine, two with the window
}

std::vector<ReportRow> Midnights(WindowSession& session, const ReportMachine& machine) {
  std::vector<ReportRow> rows{OnTheBareMachine(machine, false), OnTheBareMachine(machine, true)};
  for (ReportRow& row : WithTheWindow(session, machine)) rows.push_back(std::move(row));
  return rows;
}

}  // namespace kronvel::report
