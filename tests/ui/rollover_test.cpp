// SPDX-License-Identifier: MIT
// The rollover test on the emulated PC with virtual time: the start's writes,
// the clocks passing midnight, the restore, closing during a test, the states
// and the warning, and the three errors that end a start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock/bcd.h"
#include "clock/clock_readers.h"
#include "emulated/machine_profiles.h"
#include "help/help_commands.h"
#include "help/help_engine.h"
#include "machine_steps.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"
#include "rollover_fixture.h"
#include "ui/application_title.h"
#include "ui/combo_box.h"
#include "ui/confirm_dialog.h"
#include "ui/event_timer.h"
#include "ui/help_requests.h"
#include "ui/rollover_simulation.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using testing::AnswerNextModal;
using testing::AnswerWarnings;
using testing::At;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::EmulatedForm;
using ::testing::IsEmpty;
using testing::MachineSteps;
using testing::ReadClocks;
using testing::RowTexts;
using testing::SimulationSteps;
using testing::TrueNow;
using testing::WarningAnswer;

// Builds the configuration the tests share. The default start, 10:00 on 15 June 2026, is hours
// from a real midnight, so only tests that pass their own start meet one. The century is plain
// RAM, so an RTC that rolls over from 1999 keeps its 19 and reads 1900. An empty `power` means a
// machine with no power manager.
MachineConfig Machine(std::optional<uint8_t> power,
                      std::chrono::local_time<std::chrono::seconds> start = At(2026, 6, 15, 10, 0,
                                                                               0)) {
  MachineConfig config;
  config.start = start;
  config.century = CenturyMode::kRam;
  config.power = power;
  return config;
}

// Gives the date as the grid's date row shows it, day first and padded with zeros: 2000-02-28
// becomes "28", "02", "2000". The braces in unsigned{...} refuse a narrowing conversion, so each
// argument has the type %u expects.
std::vector<std::string> DateTexts(ClockDate date) {
  char day[8], month[8], year[8];
  std::snprintf(day, sizeof day, "%02u", unsigned{date.Day});
  std::snprintf(month, sizeof month, "%02u", unsigned{date.Month});
  std::snprintf(year, sizeof year, "%04u", unsigned{date.Year});
  return {day, month, year};
}

// The real date and time are back: DOS within a tick of them, the RTC on the
// same date and within a second of DOS.
void ExpectRealClocks(EmulatedForm& machine, const MachineConfig& config) {
  // The differences below are plain seconds of the day, not taken around midnight: 23:59:59
  // against 00:00:00 would count as 86399 apart. Callers must therefore be more than a second or
  // so away from a real midnight.
  const testing::TrueClock now = TrueNow(config, machine.time());
  const testing::MachineClocks clocks = ReadClocks(machine.pc());
  EXPECT_EQ(clocks.dosDate, now.date);
  EXPECT_LE(std::abs(clocks.dosSecond - now.secondOfDay), 1);
  EXPECT_EQ(clocks.rtcDate, now.date);
  EXPECT_LE(std::abs(clocks.rtcSecond - clocks.dosSecond), 1);
}

// DOS's time of day to the hundredth, and the true one.
std::chrono::milliseconds DosTimeOfDay(Pc& pc) {
  ClockTime dos;
  GetDosTime(pc, dos);
  // A hundredth is 10 ms, so 11.90 s past midnight comes out as 11900 ms.
  return std::chrono::hours{dos.Hour} + std::chrono::minutes{dos.Minute} +
         std::chrono::seconds{dos.Second} + std::chrono::milliseconds{10 * dos.Hundredths};
}
std::chrono::milliseconds TrueTimeOfDay(const MachineConfig& config,
                                        const VirtualTimeSource& time) {
  using namespace std::chrono;
  // The start is optional in the configuration and is dereferenced here, so it must be set, as
  // Machine() does. Taking off the whole days leaves the time since midnight: a start at 23:59:50
  // with 21.9 s passed gives 11900 ms on the next day.
  const local_time<nanoseconds> now = *config.start + time.now();
  return duration_cast<milliseconds>(now - floor<days>(now));
}
// What DOS may be off by: a tick its count moves in, and a tick's rounding.
constexpr std::chrono::milliseconds kTwoTicks{110};

// One rollover to run and what the display must hold after it. The RTC's result is kept as cell
// texts and apart from the DOS date because the two can differ: from 1999 DOS reaches 2000 while
// the RTC shows 1900.
struct RolloverCase {
  int test;        // item of ComboBox1
  int secondsOut;  // item of ComboBox2
  bool changeDos;
  ClockDate testDate;
  // The second of 23:59 at which the test starts, 60 less the seconds-out value: the entry "10"
  // gives 50.
  uint8_t testSecond;
  const char* rtcDayAfter;
  const char* rtcMonthAfter;
  const char* rtcYearAfter;  // as the machine holds it: the century byte is plain RAM
  ClockDate dosDateAfter;    // with Change DOS Date
  // Last and with a default, so that the rows of the table can leave it out; RolloverCases() sets
  // it for every case.
  DosVersion dos = DosVersion::k3_3OrLater;
};

// GoogleTest finds this overload through the argument's namespace and prints a failing case with
// it instead of dumping the bytes of the struct.
void PrintTo(const RolloverCase& c, std::ostream* os) {
  *os << "test " << c.test << (c.changeDos ? " with DOS" : " RTC only")
      << (c.dos == DosVersion::kBefore3_3 ? " before 3.3" : "");
}

// Every test with a different seconds-out value, with and without DOS, on a
// DOS that writes the whole CMOS record with every date or time (3.3 and
// later) and on one that writes nothing.
std::vector<RolloverCase> RolloverCases() {
  // The rows for 2000 and 2004 starting on 28 February must reach the 29th, as both are leap
  // years. In the first row the two-digit year wraps from 99 to 00 with the century byte still 19,
  // hence "1900"; the later rows write a century of 20 and end in the right year.
  const RolloverCase tests[] = {
      {0, 0, false, {1999, 12, 31}, 0, "01", "01", "1900", {2000, 1, 1}},
      {1, 1, false, {2000, 2, 28}, 30, "29", "02", "2000", {2000, 2, 29}},
      {2, 2, false, {2000, 12, 31}, 40, "01", "01", "2001", {2001, 1, 1}},
      {3, 3, false, {2001, 12, 31}, 50, "01", "01", "2002", {2002, 1, 1}},
      {4, 4, false, {2002, 12, 31}, 52, "01", "01", "2003", {2003, 1, 1}},
      {5, 5, false, {2003, 12, 31}, 55, "01", "01", "2004", {2004, 1, 1}},
      {6, 6, false, {2004, 2, 28}, 57, "29", "02", "2004", {2004, 2, 29}},
  };
  // Two DOS versions, Change DOS Date off and on, and seven rows make 28 cases. The inner loop
  // copies each row, so the table itself keeps its values.
  std::vector<RolloverCase> cases;
  for (DosVersion dos : {DosVersion::k3_3OrLater, DosVersion::kBefore3_3}) {
    for (bool changeDos : {false, true}) {
      for (RolloverCase c : tests) {
        c.changeDos = changeDos;
        c.dos = dos;
        cases.push_back(c);
      }
    }
  }
  return cases;
}

// Takes and returns the configuration by value, so that the fixture can set the DOS version within
// a member's initializer.
MachineConfig WithDos(MachineConfig config, DosVersion dos) {
  config.dos = dos;
  return config;
}

class RolloverTest : public ::testing::TestWithParam<RolloverCase> {
 protected:
  // Both members are built before this body runs. The first paint sets the default choices in the
  // combo boxes, so it has to come before a test selects its own items. Read Bios is switched on
  // because the test also checks the BIOS row.
  RolloverTest() {
    machine->FormPaint();
    machine->ReadBios->setChecked(true);
  }

  // Declared before the machine because members are initialized in the order of declaration and
  // the machine is built from this one.
  MachineConfig config = WithDos(Machine(std::nullopt), GetParam().dos);
  EmulatedForm machine{config};
};

// Runs one case through its whole life: a click records the request, the next tick carries it out,
// further ticks take the clocks past midnight, and a second click with one more tick restores
// them. Grid row 1 is DOS, row 2 the RTC and row 3 the BIOS.
TEST_P(RolloverTest,
       StartWritesTheTestDateAndTimeThenTheClocksPassMidnightAndRestoreBringsTheRealTime) {
  const RolloverCase& c = GetParam();
  machine->ComboBox1->SetItemIndex(c.test);
  machine->ComboBox2->SetItemIndex(c.secondsOut);
  machine->ChangeDos->setChecked(c.changeDos);
  EXPECT_EQ(AnswerWarnings(WarningAnswer::kNo, [&] { machine->BSim->click(); }), 0)
      << "no power manager: no warning";

  // The click has only recorded the request. Clearing here leaves nothing but the starting tick in
  // the trace, which the exact list of steps below relies on.
  machine.trace().clearTrace();
  machine.Second();
  // The RTC's real time is read before the first write, for the restore.
  std::vector<std::string> start = {"int 21h/2Ah", "int 21h/2Ch", "int 1Ah/02h", "int 1Ah/05h"};
  if (c.changeDos) start.push_back("int 21h/2Bh");
  start.insert(start.end(), {"int 1Ah/00h", "int 1Ah/03h"});
  // With DOS's time set, the count is sampled after each clock write, so that
  // the ticks their update waits take are not lost.
  if (c.changeDos) {
    start.insert(start.end(), {"int 1Ah/00h", "int 21h/2Dh", "int 1Ah/00h", "int 1Ah/05h"});
  }
  start.push_back("int 1Ah/00h");
  EXPECT_THAT(SimulationSteps(machine.trace()), ElementsAreArray(start));
  // The BIOS takes the date in BCD, with the century in CH, the year in CL, the month in DH and
  // the day in DL: 1999-12-31 is 19h, 99h, 12h, 31h. If the call was never made, at(0) throws and
  // the test fails there.
  const Regs date = machine.trace().calls(kBiosTimeVector, bios::kSetRtcDate).at(0).regsIn;
  EXPECT_EQ(date.ch(), BinToBcd(c.testDate.Year / 100));
  EXPECT_EQ(date.cl(), BinToBcd(c.testDate.Year % 100));
  EXPECT_EQ(date.dh(), BinToBcd(c.testDate.Month));
  EXPECT_EQ(date.dl(), BinToBcd(c.testDate.Day));
  const Regs time = machine.trace().calls(kBiosTimeVector, bios::kSetRtcTime).at(0).regsIn;
  EXPECT_EQ(time.ch(), 0x23);
  EXPECT_EQ(time.cl(), 0x59);
  EXPECT_EQ(time.dh(), BinToBcd(c.testSecond));
  if (c.changeDos) {
    // DOS takes its time in binary, unlike the BIOS: the hour is 23 here and 23h above.
    const Regs dos = machine.trace().calls(kDosVector, dos::kSetTime).at(0).regsIn;
    EXPECT_EQ(dos.ch(), 23);
    EXPECT_EQ(dos.cl(), 59);
    EXPECT_EQ(dos.dh(), c.testSecond);
    EXPECT_EQ(dos.dl(), 0);
  }
  // The same tick already shows the test.
  EXPECT_THAT(RowTexts(*machine.operator->(), true, 2), ElementsAreArray(DateTexts(c.testDate)));
  EXPECT_EQ(machine->Grd2->Cells(1, 2), "23");
  EXPECT_EQ(machine->Grd2->Cells(2, 2), "59");
  // The test lasts about a minute from 10:00, so this date still holds at the end. The DOS row
  // must show it throughout when Change DOS Date is off.
  const ClockDate realDate = TrueNow(config, machine.time()).date;
  EXPECT_THAT(RowTexts(*machine.operator->(), true, 1),
              ElementsAreArray(DateTexts(c.changeDos ? c.testDate : realDate)));

  // Goes on to 60 inclusive, which takes the clocks just past midnight: from second 50 it makes 11
  // ticks, from second 0 it makes 61. Only the hour is checked afterwards, so a second more or
  // less does not matter.
  for (int second = c.testSecond; second <= 60; ++second) machine.Second();
  EXPECT_THAT(RowTexts(*machine.operator->(), true, 2),
              ElementsAre(c.rtcDayAfter, c.rtcMonthAfter, c.rtcYearAfter));
  EXPECT_THAT(RowTexts(*machine.operator->(), true, 3),
              ElementsAre(c.rtcDayAfter, c.rtcMonthAfter, c.rtcYearAfter));
  EXPECT_EQ(machine->Grd2->Cells(1, 2), "00");
  EXPECT_EQ(machine->Grd2->Cells(1, 3), "00");
  EXPECT_THAT(RowTexts(*machine.operator->(), true, 1),
              ElementsAreArray(DateTexts(c.changeDos ? c.dosDateAfter : realDate)));
  if (c.changeDos) {
    EXPECT_EQ(machine->Grd2->Cells(1, 1), "00");
  }

  // As with the start, the click only records the request. The trace is cleared after it so that
  // it holds the restoring tick alone.
  machine->BRes->click();
  machine.trace().clearTrace();
  machine.Second();
  // The RTC's test time is read before anything is written; the count is
  // sampled once more after the date is written, so that the ticks its update
  // waits took are not lost.
  EXPECT_THAT(SimulationSteps(machine.trace()),
              ElementsAre("int 1Ah/02h", "int 1Ah/05h", "int 21h/2Bh", "int 1Ah/00h", "int 1Ah/01h",
                          "int 21h/2Ch", "int 1Ah/03h"));
  ExpectRealClocks(machine, config);
  EXPECT_THAT(RowTexts(*machine.operator->(), true, 1), ElementsAreArray(DateTexts(realDate)));
}

INSTANTIATE_TEST_SUITE_P(EveryTest, RolloverTest, ::testing::ValuesIn(RolloverCases()));

// On a BIOS that repairs the century when its date is read, the program's own
// steps repair nothing: the midnight pass-on to DOS takes and puts back the
// RTC at the ports. Only the BIOS row's read (Read Bios) repairs it, and the
// RTC row shows that from the next tick.
TEST(RolloverOnARepairingBios, OnlyTheBiosRowsReadRepairsTheCentury) {
  for (const bool readBios : {false, true}) {
    SCOPED_TRACE(readBios ? "Read Bios on" : "Read Bios off");
    // Each pass builds its own machine, so a century repaired in one cannot show up in the other.
    MachineConfig config = Machine(std::nullopt);
    config.profile = FindMachineProfile("bios-repair");
    EmulatedForm machine{config};
    machine->FormPaint();
    machine->ReadBios->setChecked(readBios);
    machine->ComboBox1->SetItemIndex(0);  // 1999 -> 2000
    machine->ComboBox2->SetItemIndex(6);
    machine->ChangeDos->setChecked(true);
    machine->Simulate1->trigger();
    std::vector<std::string> rtcYears, biosYears;
    for (int second = 0; second < 20; ++second) {
      machine.Second();
      // The first entry collected is the tick on which the RTC row first shows hour 00. The start
      // is at 23:59:57, so most of the 20 ticks fall after that.
      if (machine->Grd2->Cells(1, 2) != "00") continue;  // before the RTC's midnight
      rtcYears.push_back(machine->Grd1->Cells(3, 2).toStdString());
      biosYears.push_back(machine->Grd1->Cells(3, 3).toStdString());
    }
    // Fatal, because the checks below index the first element and need several ticks after
    // midnight to mean anything.
    ASSERT_GE(rtcYears.size(), 5u);
    EXPECT_EQ(machine->Grd1->Cells(3, 1), "2000") << "DOS passed its midnight";
    if (readBios) {
      // Within one tick the RTC row is read before the BIOS row: it still shows 1900 while the
      // BIOS row's read already returns 2000. From the next tick on the RTC row has the repaired
      // year too.
      EXPECT_EQ(rtcYears[0], "1900");
      EXPECT_EQ(biosYears[0], "2000");
      for (size_t tick = 1; tick < rtcYears.size(); ++tick) EXPECT_EQ(rtcYears[tick], "2000");
    } else {
      for (const std::string& year : rtcYears) EXPECT_EQ(year, "1900");
      // Looks at the CMOS byte directly, since reading the date through this BIOS would repair the
      // very value being checked.
      EXPECT_EQ(machine.pc().cmos(rtc::kCentury), 0x19);
    }
  }
}

// A test started with DOS changed, on a machine whose real time is `start`.
class RunningTestFixture : public ::testing::Test {
 protected:
  // Builds a new machine, requests the test from 2000-02-28 through the menu and runs the tick
  // that starts it. A failed ASSERT leaves only this helper, so the calling test carries on after
  // it.
  void StartTest(std::chrono::local_time<std::chrono::seconds> start, int secondsOutItem,
                 bool changeDos = true) {
    config = Machine(std::nullopt, start);
    // The assignment below would otherwise build the new form while the old one still existed.
    machine.reset();  // one main window at a time
    machine = std::make_unique<EmulatedForm>(config);
    (*machine)->FormPaint();
    (*machine)->ComboBox1->SetItemIndex(1);
    (*machine)->ComboBox2->SetItemIndex(secondsOutItem);
    (*machine)->ChangeDos->setChecked(changeDos);
    (*machine)->Simulate1->trigger();
    machine->Second();
    ASSERT_TRUE(SimActive);
  }
  void Restore() {
    (*machine)->Restore1->trigger();
    machine->Second();
    ASSERT_FALSE(SimActive);
  }

  MachineConfig config;
  // Null until StartTest() runs, which every test here must therefore call first.
  std::unique_ptr<EmulatedForm> machine;
};

// The real midnight comes 30 s into the test and the test's own midnight after 60 s. The 75 ticks
// pass both, so the restore has to bring back the 16th although the test began on the 15th.
TEST_F(RunningTestFixture, ATestAcrossTheRealMidnightRestoresTheNextDay) {
  StartTest(At(2026, 6, 15, 23, 59, 30), 0);  // test time 23:59:00
  for (int second = 0; second < 75; ++second) machine->Second();
  Restore();
  EXPECT_EQ(TrueNow(config, machine->time()).date, (ClockDate{2026, 6, 16}));
  ExpectRealClocks(*machine, config);
}

TEST_F(RunningTestFixture, ATestOfManyDaysRestoresTheDayItEndsOn) {
  StartTest(At(2026, 6, 15, 22, 0, 0), 6);
  // From 22:00 on the 15th, 50 hours end at 00:00 on the 18th, after three real midnights. The
  // ticks of the start and the restore add the seconds that carry it clear of the last one.
  for (int hour = 0; hour < 50; ++hour) {
    for (int tick = 0; tick < 60; ++tick) machine->After(std::chrono::minutes{1});
  }
  Restore();
  EXPECT_EQ(TrueNow(config, machine->time()).date, (ClockDate{2026, 6, 18}));
  ExpectRealClocks(*machine, config);
}

TEST_F(RunningTestFixture, ATickDelayedByThirtySecondsLosesNoTime) {
  StartTest(At(2026, 6, 15, 10, 0, 0), 3);
  machine->Second();
  // One tick stands for 30 s here. A restore that counted a second per tick would end about 29 s
  // behind, far beyond the one second ExpectRealClocks() allows.
  machine->After(std::chrono::seconds{30});
  machine->Second();
  Restore();
  ExpectRealClocks(*machine, config);
}

// The close itself has to carry out the restore, as no tick follows it. By then the real clock has
// passed midnight, 10 s after the start, so the date must have moved on to the 16th as well.
TEST_F(RunningTestFixture, ClosingTheWindowDuringATestRestoresTheRealDateAndTime) {
  for (const bool changeDos : {true, false}) {
    SCOPED_TRACE(changeDos ? "with DOS" : "RTC only");
    StartTest(At(2026, 6, 15, 23, 59, 50), 3, changeDos);
    for (int second = 0; second < 20; ++second) machine->Second();
    machine->time().advance(std::chrono::milliseconds{900});  // closed between two ticks
    (*machine)->close();
    EXPECT_FALSE(SimActive);
    ExpectRealClocks(*machine, config);
    EXPECT_EQ(ReadClocks(machine->pc()).dosDate, (ClockDate{2026, 6, 16}));
    // To the tick: the 900 ms since the last tick are counted too.
    EXPECT_LE(
        std::chrono::abs(DosTimeOfDay(machine->pc()) - TrueTimeOfDay(config, machine->time())),
        kTwoTicks);
  }
}

// DOS passes its real midnight during a test of the RTC alone. The program
// hands the BIOS's report on to DOS, and DOS 3.3 writes its date and time into
// the RTC with it: the RTC must stay on its test date and time all the same.
TEST_F(RunningTestFixture, ARealMidnightWithoutDosKeepsTheRtcOnItsTestTime) {
  StartTest(At(2026, 6, 15, 23, 59, 40), 0, /*changeDos=*/false);  // RTC 2000-02-28 23:59:00
  // 86340, the second of the day at 23:59:00. The 30 ticks below stay before the RTC's own
  // midnight but pass the real one after about 20 s, so any write of DOS's time into the RTC shows
  // as a wrong date or second.
  const int testStart = 23 * 3600 + 59 * 60;
  for (int second = 1; second <= 30; ++second) {
    machine->Second();
    const testing::MachineClocks clocks = ReadClocks(machine->pc());
    ASSERT_EQ(clocks.rtcDate, (ClockDate{2000, 2, 28})) << second << " s into the test";
    ASSERT_LE(std::abs(clocks.rtcSecond - (testStart + second)), 1) << second << " s";
  }
  EXPECT_EQ(ReadClocks(machine->pc()).dosDate, (ClockDate{2026, 6, 16}));
  // With these 40 ticks the test is 70 s old, and the RTC must have passed its own midnight into
  // 29 February, as a clock left undisturbed would.
  for (int second = 0; second < 40; ++second) machine->Second();
  EXPECT_EQ(ReadClocks(machine->pc()).rtcDate, (ClockDate{2000, 2, 29}));
  Restore();
  ExpectRealClocks(*machine, config);
}

TEST_F(RunningTestFixture, ClosingWithARestorePendingRestoresOnce) {
  StartTest(At(2026, 6, 15, 10, 0, 0), 3);
  machine->Second();
  (*machine)->BRes->click();
  machine->trace().clearTrace();
  (*machine)->close();
  // The trace was cleared after the click, so this counts what the close did: exactly one write of
  // the tick count, although a restore was already requested.
  EXPECT_EQ(machine->trace().calls(kBiosTimeVector, bios::kSetTickCount).size(), 1u);
  ExpectRealClocks(*machine, config);
}

TEST(RolloverCloseTest, ClosingWithAStartPendingOrNoTestWritesNothing) {
  const MachineConfig config = Machine(std::nullopt);
  EmulatedForm machine(config);
  machine->FormPaint();
  machine->Simulate1->trigger();
  machine.trace().clearTrace();
  machine->close();
  // Goes through all recorded operations, because a single interrupt of any kind would mean that
  // the close touched the clocks for a start that never took place.
  for (const PcOp& op : machine.trace().trace()) {
    EXPECT_NE(op.kind, OpKind::kIntr) << "nothing is read or written at closing";
  }
  EXPECT_FALSE(SimActive);
}

// The states of the test and the controls each enables.
struct StateCase {
  const char* event;
  // The three flags make up the four states: none set is idle, this one alone is a requested
  // start, SimActive alone is a running test, and SimActive with RestorePending is a requested
  // restore.
  bool startPending;
  bool simActive;
  bool restorePending;
  // Stays true while a start is pending, which is what allows the repeated request in the steps
  // below; it turns false once the test runs.
  bool simulateEnabled;  // BSim and Simulate1
  bool restoreEnabled;   // BRes and Restore1
  // False from the request until a restore is requested, so that the choice already captured
  // cannot be changed under it.
  bool changeDosEnabled;
};

TEST(RolloverStatesTest, RequestsAndTicksMoveThroughTheFourStates) {
  const MachineConfig config = Machine(std::nullopt);
  EmulatedForm machine(config);
  machine->FormPaint();
  // The steps depend on their order: each event acts on the state the one before it left, and the
  // expected values describe the state after the event. The cycle runs twice, once from each
  // button and menu pair.
  const std::pair<StateCase, std::function<void()>> steps[] = {
      {{"idle", false, false, false, true, false, true}, [] {}},
      {{"Simulate1", true, false, false, true, false, false},
       [&] { machine->Simulate1->trigger(); }},
      {{"BSim again", true, false, false, true, false, false}, [&] { machine->BSim->click(); }},
      {{"tick: start", false, true, false, false, true, false}, [&] { machine.Second(); }},
      {{"tick: running", false, true, false, false, true, false}, [&] { machine.Second(); }},
      {{"BRes", false, true, true, false, true, true}, [&] { machine->BRes->click(); }},
      {{"tick: restore", false, false, false, true, false, true}, [&] { machine.Second(); }},
      {{"BSim", true, false, false, true, false, false}, [&] { machine->BSim->click(); }},
      {{"tick: start", false, true, false, false, true, false}, [&] { machine.Second(); }},
      {{"Restore1", false, true, true, false, true, true}, [&] { machine->Restore1->trigger(); }},
      {{"tick: restore", false, false, false, true, false, true}, [&] { machine.Second(); }},
  };
  size_t starts = 0;
  for (const auto& [state, event] : steps) {
    SCOPED_TRACE(state.event);
    event();
    EXPECT_EQ(StartPending, state.startPending);
    EXPECT_EQ(SimActive, state.simActive);
    EXPECT_EQ(RestorePending, state.restorePending);
    EXPECT_EQ(machine->BSim->isEnabled(), state.simulateEnabled);
    EXPECT_EQ(machine->Simulate1->isEnabled(), state.simulateEnabled);
    EXPECT_EQ(machine->BRes->isEnabled(), state.restoreEnabled);
    EXPECT_EQ(machine->Restore1->isEnabled(), state.restoreEnabled);
    EXPECT_EQ(machine->ChangeDos->isEnabled(), state.changeDosEnabled);
  }
  // The trace is not cleared in this test, so it covers every step. A start and a restore each
  // write the RTC date once, which makes 2 + 2; a second start from the repeated click would add
  // to that.
  starts = machine.trace().calls(kBiosTimeVector, bios::kSetRtcDate).size();
  EXPECT_EQ(starts, 4u) << "two starts and two restores: the double request started once";
}

TEST(RolloverStatesTest, TheRequestCapturesChangeDosAsItWasAtTheClick) {
  const MachineConfig config = Machine(std::nullopt);
  EmulatedForm machine(config);
  machine->FormPaint();
  machine->ChangeDos->setChecked(true);
  machine->BSim->click();
  EXPECT_TRUE(ChangeDosAtStart);
  EXPECT_FALSE(machine->ChangeDos->isEnabled()) << "it cannot change before the start";
  machine.trace().clearTrace();
  machine.Second();
  EXPECT_EQ(machine.trace().calls(kDosVector, dos::kSetDate).size(), 1u);
}

// The power warning before a start by the button.
class PowerWarningTest : public ::testing::Test {
 protected:
  // Subclasses pass another power state. The default is one in which the power manager is active,
  // so the button asks.
  explicit PowerWarningTest(std::optional<uint8_t> power = power::kStateAdv)
      : config(Machine(power)), machine(config) {
    machine->FormPaint();
  }

  // One request by the button, answered `answer`; then the request is carried
  // out and restored so that the next request can follow.
  int Click(WarningAnswer answer, bool changeDos = false) {
    machine->ChangeDos->setChecked(changeDos);
    const int asked = AnswerWarnings(answer, [&] { machine->BSim->click(); });
    // A refused request leaves nothing pending and needs no ticks. An accepted one is run to its
    // end because the button is disabled during a test, and clicking a disabled button does
    // nothing.
    if (StartPending) {
      machine.Second();
      machine->BRes->click();
      machine.Second();
    }
    return asked;
  }

  MachineConfig config;
  EmulatedForm machine;
};

TEST_F(PowerWarningTest, AsksWithTheQuestionCaptionTextAndButtonsInOrder) {
  QString caption, text;
  QStringList buttons;
  bool icon = false;
  // Set up before the click, because the click does not return until the dialog is answered. The
  // values are copied out and compared afterwards, so they stay empty and fail the checks if no
  // dialog opens.
  AnswerNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TConfirmDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    caption = dialog->windowTitle();
    text = dialog->findChild<QLabel*>("Message")->text();
    icon = !dialog->findChild<QLabel*>("QuestionIcon")->pixmap().isNull();
    // findChildren follows the order of the child objects, so the list checks the order of the
    // buttons as well as their texts.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
    EXPECT_TRUE(dialog->YesButton->isDefault());
    dialog->NoButton->click();
  });
  machine->BSim->click();
  EXPECT_EQ(caption, "Confirm");
  EXPECT_EQ(text, "Warning Power.exe activated can change DOS date");
  EXPECT_EQ(buttons, (QStringList{"&Yes", "&No", "&Help"}));
  EXPECT_TRUE(icon);
}

struct AnswerCase {
  const char* name;
  WarningAnswer answer;
  bool requested;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

// PowerWarningTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PowerWarningAnswerTest : public PowerWarningTest,
                               public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PowerWarningAnswerTest, OnlyYesRecordsTheRequest) {
  EXPECT_EQ(AnswerWarnings(GetParam().answer, [&] { machine->BSim->click(); }), 1);
  EXPECT_EQ(StartPending, GetParam().requested);
  EXPECT_EQ(machine->ChangeDos->isEnabled(), !GetParam().requested);
}

// The generator makes each name part of the test's name, so the names must be made of letters and
// digits without spaces.
INSTANTIATE_TEST_SUITE_P(Answers, PowerWarningAnswerTest,
                         ::testing::Values(AnswerCase{"Yes", WarningAnswer::kYes, true},
                                           AnswerCase{"No", WarningAnswer::kNo, false},
                                           AnswerCase{"Esc", WarningAnswer::kEscape, false},
                                           AnswerCase{"CloseBox", WarningAnswer::kCloseBox, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stands in for the real help engine: it keeps each command with its data and reports success
// without opening anything.
class RecordingHelpEngine : public HelpEngine {
 public:
  int Help(QWidget*, const QString&, uint32_t command, uintptr_t data) override {
    requests.push_back({command, data});
    return kHelpDone;
  }
  std::vector<std::pair<uint32_t, uintptr_t>> requests;
};

TEST_F(PowerWarningTest, HelpAsksForContextOneAndLeavesTheWarningOpen) {
  RecordingHelpEngine engine;
  SetHelpEngine(&engine);
  bool stayedOpen = false;
  EXPECT_EQ(AnswerWarnings(
                WarningAnswer::kHelpThenYes, [&] { machine->BSim->click(); }, &stayedOpen),
            1);
  // The engine is a local object, so it is taken out again before it goes out of scope.
  SetHelpEngine(nullptr);
  EXPECT_TRUE(stayedOpen);
  EXPECT_THAT(engine.requests, ElementsAre(std::pair<uint32_t, uintptr_t>{kHelpContext, 1}));
  EXPECT_TRUE(StartPending) << "answered Yes after Help";
}

// The warning looks at what the previous request captured, not at the box as it is now. The second
// click has the box off but follows a request that had it on, so nothing is asked; the third has
// it on but follows one that had it off, so it asks.
TEST_F(PowerWarningTest, AsksByTheChangeDosStateThePreviousRequestCaptured) {
  EXPECT_EQ(Click(WarningAnswer::kYes, /*changeDos=*/true), 1) << "the first request asks";
  EXPECT_EQ(Click(WarningAnswer::kYes, /*changeDos=*/false), 0)
      << "the previous request had Change DOS Date";
  EXPECT_EQ(Click(WarningAnswer::kYes, /*changeDos=*/true), 1)
      << "the previous request had it unchecked";
  EXPECT_EQ(Click(WarningAnswer::kYes, /*changeDos=*/true), 0);
}

TEST_F(PowerWarningTest, TheMenuNeverAsks) {
  // The answer No would drop the request if a warning did open, so the pending start below
  // confirms the menu went straight through.
  EXPECT_EQ(AnswerWarnings(WarningAnswer::kNo, [&] { machine->Simulate1->trigger(); }), 0);
  EXPECT_TRUE(StartPending);
}

class NoPowerManagerWarningTest : public PowerWarningTest {
 protected:
  NoPowerManagerWarningTest() : PowerWarningTest(std::nullopt) {}
};

TEST_F(NoPowerManagerWarningTest, NeverAsks) {
  EXPECT_EQ(Click(WarningAnswer::kNo), 0);
  // The second click follows a request with Change DOS Date off, the very condition under which an
  // active power manager makes the button ask.
  EXPECT_EQ(Click(WarningAnswer::kNo), 0);
}

class PowerOffWarningTest : public PowerWarningTest {
 protected:
  PowerOffWarningTest() : PowerWarningTest(power::kStateOff) {}
};

TEST_F(PowerOffWarningTest, NeverAsks) {
  EXPECT_EQ(Click(WarningAnswer::kNo), 0);
}

// A start whose request cannot be carried out: the error box, and the state
// goes back to idle with nothing written.
struct StartErrorCase {
  const char* name;
  bool typeIntoTests;    // no item of ComboBox1 selected
  bool typeIntoSeconds;  // no item of ComboBox2 selected
  // Without the full stop at the end, which the error box adds to the text.
  const char* message;
};

void PrintTo(const StartErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class StartErrorTest : public ::testing::TestWithParam<StartErrorCase> {
 protected:
  StartErrorTest() {
    machine->FormPaint();
    machine.form().ShowAndPaint();
  }

  MachineConfig config = Machine(std::nullopt);
  EmulatedForm machine{config};
};

TEST_P(StartErrorTest, ShowsTheErrorBoxEndsThatTickAndLeavesEverythingIdle) {
  const StartErrorCase& c = GetParam();
  if (c.typeIntoTests) QTest::keyClicks(machine->ComboBox1->lineEdit(), "x");
  if (c.typeIntoSeconds) QTest::keyClicks(machine->ComboBox2->lineEdit(), "9");
  machine->ChangeDos->setChecked(true);
  machine->BSim->click();
  // Read before the trace is cleared, so that these reads do not count as steps of the failing
  // tick.
  const testing::MachineClocks before = ReadClocks(machine.pc());

  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  AnswerNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  machine.trace().clearTrace();
  machine.Second();
  EXPECT_EQ(caption, ApplicationTitle());
  EXPECT_EQ(text, QString::fromLatin1(c.message) + ".");
  EXPECT_EQ(icon, QMessageBox::Critical);
  // The tick samples the tick count first and then fails, so this one call is all that may appear.
  EXPECT_THAT(MachineSteps(machine.trace().trace()), ElementsAre("int 1Ah/00h"))
      << "the rest of the tick is skipped and nothing is written";

  EXPECT_FALSE(StartPending);
  EXPECT_FALSE(SimActive);
  EXPECT_TRUE(machine->BSim->isEnabled());
  EXPECT_TRUE(machine->Simulate1->isEnabled());
  EXPECT_FALSE(machine->BRes->isEnabled());
  EXPECT_TRUE(machine->ChangeDos->isEnabled()) << "back to idle";
  // Typed text that matches no entry leaves the box without a selected item, index -1. Otherwise
  // the default test, item 0, was taken even though the seconds were refused.
  EXPECT_EQ(TestIndex, c.typeIntoTests ? -1 : 0);
  const testing::MachineClocks after = ReadClocks(machine.pc());
  EXPECT_EQ(after.dosDate, before.dosDate);
  EXPECT_EQ(after.rtcDate, before.rtcDate);

  machine.trace().clearTrace();
  machine.Second();
  EXPECT_THAT(MachineSteps(machine.trace().trace()), ::testing::Contains("int 21h/2Ah"))
      << "the next tick runs in full";

  // Choosing items again lets a new request start.
  machine->ComboBox1->SetItemIndex(0);
  machine->ComboBox2->SetItemIndex(3);
  machine->BSim->click();
  machine.Second();
  EXPECT_TRUE(SimActive);
}

// The box waits in its own loop; the running timer's ticks go on behind it
// and keep the display moving, counted here with real timer events.
TEST_P(StartErrorTest, TheDisplayGoesOnBehindTheBox) {
  const StartErrorCase& c = GetParam();
  if (c.typeIntoTests) QTest::keyClicks(machine->ComboBox1->lineEdit(), "x");
  if (c.typeIntoSeconds) QTest::keyClicks(machine->ComboBox2->lineEdit(), "9");
  machine->BSim->click();
  bool answered = false;
  bool moved = false;
  AnswerNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    const QString atOpening = machine->Grd2->Cells(3, 2);
    // The virtual clock moves only when told to, while the timer fires in real time. These two
    // seconds give the ticks behind the box a new value to show, and the wait below runs the event
    // loop that delivers them.
    machine.time().advance(std::chrono::seconds{2});
    moved = QTest::qWaitFor([&] { return machine->Grd2->Cells(3, 2) != atOpening; }, 5000);
    box->button(QMessageBox::Ok)->click();
    answered = true;
  });
  // This test uses the real timer in place of Second(): its first tick finds the pending start and
  // opens the box. It is stopped again once the box has been answered.
  machine->Timer1->SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
  machine->Timer1->SetEnabled(false);
  EXPECT_TRUE(moved) << "the RTC seconds stood still behind the box";
}

// With both boxes invalid the message is the one about the seconds, so that check comes before the
// one for a selected test.
INSTANTIATE_TEST_SUITE_P(
    Errors, StartErrorTest,
    ::testing::Values(
        StartErrorCase{"NoSecondsOut", false, true, "'' is not a valid integer value"},
        StartErrorCase{"NoTest", true, false,
                       "No test is selected; select the test to be performed from the list"},
        StartErrorCase{"Neither", true, true, "'' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RolloverPaintTest, FirstPaintSetsTheDefaultsAndLaterPaintsKeepTheUsersChoice) {
  const MachineConfig config = Machine(std::nullopt);
  EmulatedForm machine(config);
  EXPECT_EQ(TestTime, ClockTime{}) << "loaded at paint";
  EXPECT_EQ(TestDates[0], ClockDate{});
  machine.form().ShowAndPaint();
  EXPECT_EQ(machine->ComboBox1->ItemText(), "Test 1999->2000");
  EXPECT_EQ(machine->ComboBox2->ItemText(), "10");
  EXPECT_EQ(TestTime, (ClockTime{23, 59, 50, 0}));
  EXPECT_EQ(TestDates[6], (ClockDate{2004, 2, 28}));

  machine->ComboBox1->SetItemIndex(2);
  machine->ComboBox2->SetItemIndex(6);
  // Hiding and showing brings a fresh paint through the window, and the direct call adds one more;
  // neither may put the defaults back.
  machine->hide();
  machine.form().ShowAndPaint();
  machine->FormPaint();
  EXPECT_EQ(machine->ComboBox1->ItemIndex(), 2);
  EXPECT_EQ(machine->ComboBox2->ItemIndex(), 6);

  machine->BSim->click();
  machine.trace().clearTrace();
  machine.Second();
  const Regs date = machine.trace().calls(kBiosTimeVector, bios::kSetRtcDate).at(0).regsIn;
  EXPECT_EQ(date.cx, 0x2000) << "the chosen test, 2000-12-31";
  EXPECT_EQ(date.dx, 0x1231);
  // Item 6 starts at second 57, passed in BCD as 57h.
  EXPECT_EQ(machine.trace().calls(kBiosTimeVector, bios::kSetRtcTime).at(0).regsIn.dh(), 0x57);
}

TEST(RolloverPaintTest, AfterAnyPaintAStartWritesTheDefaultTest) {
  const MachineConfig config = Machine(std::nullopt);
  EmulatedForm machine(config);
  machine->FormPaint();
  // Starts without choosing anything, so the values written must come from the defaults the paint
  // has set: 1999-12-31 with second 50.
  machine->Simulate1->trigger();
  machine.trace().clearTrace();
  machine.Second();
  const Regs date = machine.trace().calls(kBiosTimeVector, bios::kSetRtcDate).at(0).regsIn;
  EXPECT_EQ(date.cx, 0x1999);
  EXPECT_EQ(date.dx, 0x1231);
  EXPECT_EQ(machine.trace().calls(kBiosTimeVector, bios::kSetRtcTime).at(0).regsIn.dh(), 0x50);
}

TEST(RolloverPaintTest, TheFirstPaintAfterAnAutomaticStartClearsTheFlag) {
  const MachineConfig config = Machine(std::nullopt);
  EmulatedForm machine(config, {"A"});
  machine.Second();
  EXPECT_TRUE(AutoMode);
  EXPECT_TRUE(machine->AdjustCheck->isChecked());
  // Set by hand, with no test behind it, so that the paint has a flag to clear.
  SimActive = true;  // as a test the previous paint could not see
  machine->FormPaint();
  EXPECT_FALSE(AutoMode);
  EXPECT_FALSE(SimActive);
}

}  // namespace
}  // namespace kronvel
