// SPDX-License-Identifier: MIT
// The contract of any Pc the clock layer runs on: the same table-driven tests
// against the emulated PC, the host machine over fakes and, inside a virtual
// PC, the host machine on a real chip.
#include "pc_contract.h"

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "clock/calendar.h"
#include "clock/clock_readers.h"
#include "clock/clock_types.h"
#include "clock/clock_writers.h"
#include "clock/rtc_access.h"
#include "clock/tick_timer.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"

namespace kronvel {

// It stands in ClockDate's namespace so that GoogleTest finds it by argument-dependent lookup.
// Month and Day are cast because a byte would print as a character.
inline std::ostream& operator<<(std::ostream& os, const ClockDate& d) {
  return os << d.Year << '-' << int{d.Month} << '-' << int{d.Day};
}

namespace testing {
namespace {

using namespace std::chrono_literals;

std::string_view Name(std::string_view name) {
  return name;
}

// The RTC's date and time at its ports, the century byte included.
struct PortReading {
  ClockDate date;
  ClockTime time;
};

// Each field is a separate read, seconds first, so a reading that straddles midnight could mix two
// days; callers keep their times clear of it. The century and year bytes join as 19 * 100 + 99 =
// 1999. C++ leaves the order of those two reads open, so nothing may rely on which register was
// selected last.
PortReading ReadPorts(Pc& pc) {
  PortReading r;
  r.time.Second = ReadRtcRegister(pc, rtc::kSeconds);
  r.time.Minute = ReadRtcRegister(pc, rtc::kMinutes);
  r.time.Hour = ReadRtcRegister(pc, rtc::kHours);
  r.date.Day = ReadRtcRegister(pc, rtc::kDayOfMonth);
  r.date.Month = ReadRtcRegister(pc, rtc::kMonth);
  r.date.Year = static_cast<uint16_t>(ReadRtcRegister(pc, rtc::kCentury) * 100 +
                                      ReadRtcRegister(pc, rtc::kYear));
  return r;
}

int SecondsOfDay(const ClockTime& t) {
  return (t.Hour * 60 + t.Minute) * 60 + t.Second;
}

// Two readings a moment apart: the same date, at most `slack` seconds on.
void ExpectClose(const ClockDate& date, const ClockTime& time, const ClockDate& wantDate,
                 const ClockTime& wantTime, int slack, std::string_view what) {
  EXPECT_EQ(date, wantDate) << what;
  // Hundredths are left out and nothing wraps at midnight: 10:00:01 against 10:00:00 is 36001 -
  // 36000 = 1, but 00:00:00 against 23:59:59 would be -86399. Callers must avoid times that close
  // to midnight.
  const int late = SecondsOfDay(time) - SecondsOfDay(wantTime);
  EXPECT_GE(late, 0) << what;
  EXPECT_LE(late, slack) << what;
}

struct SetRow {
  const char* name;
  ClockDate date;
  ClockTime time;
};

// No time here lies within seconds of the next midnight, so the date cannot turn between setting
// and reading back.
constexpr SetRow kSetRows[] = {
    {.name = "an ordinary day of 1999", .date = {1999, 6, 15}, .time = {10, 0, 0, 0}},
    {.name = "the eve of 2000", .date = {1999, 12, 31}, .time = {23, 0, 0, 0}},
    {.name = "the leap day of 2000", .date = {2000, 2, 29}, .time = {12, 30, 15, 0}},
    {.name = "a day of 2004", .date = {2004, 3, 1}, .time = {0, 0, 30, 0}},
};

TEST_P(PcContract, WhatTheBiosSetsThePortsAndTheBiosReadBack) {
  for (const SetRow& row : kSetRows) {
    SetBiosDate(pc(), row.date);
    SetBiosTime(pc(), row.time);
    const PortReading ports = ReadPorts(pc());
    ExpectClose(ports.date, ports.time, row.date, row.time, 1, Name(row.name));
    ClockDate bios;
    ClockTime biosTime;
    GetBiosDate(pc(), bios);
    GetBiosTime(pc(), biosTime);
    ExpectClose(bios, biosTime, row.date, row.time, 1, Name(row.name));
  }
}

TEST_P(PcContract, DosSetsItsClockWhereTheMachineLetsIt) {
  for (const SetRow& row : kSetRows) {
    ClockDate before;
    GetDosDate(pc(), before);
    const uint8_t dateAnswer = SetDosDate(pc(), row.date);
    const uint8_t timeAnswer = SetDosTime(pc(), row.time);
    ClockDate date;
    ClockTime time;
    GetDosDate(pc(), date);
    GetDosTime(pc(), time);
    if (facts().dosSetsItsClock) {
      EXPECT_EQ(dateAnswer, dos::kAccepted) << row.name;
      EXPECT_EQ(timeAnswer, dos::kAccepted) << row.name;
      ExpectClose(date, time, row.date, row.time, 1, Name(row.name));
    } else {
      EXPECT_EQ(dateAnswer, dos::kRejected) << row.name;
      EXPECT_EQ(timeAnswer, dos::kRejected) << row.name;
      // The date alone is compared, since the time runs on between the two readings.
      EXPECT_EQ(date, before) << row.name;
    }
  }
}

TEST_P(PcContract, DosRefusesDatesAndTimesItCannotTake) {
  // In turn: 29 February of a common year, the day before DOS's first year 1980, the day after its
  // last year 2099, and a thirteenth month.
  constexpr ClockDate kBadDates[] = {{2001, 2, 29}, {1979, 12, 31}, {2100, 1, 1}, {2000, 13, 1}};
  ClockDate before;
  GetDosDate(pc(), before);
  for (const ClockDate& bad : kBadDates) {
    EXPECT_EQ(SetDosDate(pc(), bad), dos::kRejected) << bad;
  }
  // Hour 24 and minute 60 are each one past the last valid value.
  EXPECT_EQ(SetDosTime(pc(), ClockTime{24, 0, 0, 0}), dos::kRejected);
  EXPECT_EQ(SetDosTime(pc(), ClockTime{12, 60, 0, 0}), dos::kRejected);
  ClockDate after;
  GetDosDate(pc(), after);
  EXPECT_EQ(after, before);
}

TEST_P(PcContract, TheThreeClocksReadAlikeOnceSet) {
  // DOS keeps its own clock where it cannot set it: the RTC follows DOS then.
  ClockDate date{2003, 6, 15};
  ClockTime time{9, 30, 0, 0};
  if (facts().dosSetsItsClock) {
    SetDosDate(pc(), date);
    SetDosTime(pc(), time);
  } else {
    GetDosDate(pc(), date);
    GetDosTime(pc(), time);
    time.Hundredths = 0;
  }
  SetBiosDate(pc(), date);
  // The RTC takes its date from the BIOS call above but its time from DOS, so DOS must already
  // hold the wanted time here.
  SyncRtcTimeFromDos(pc());
  ClockDate dos, bios;
  ClockTime dosTime, biosTime;
  GetDosDate(pc(), dos);
  GetDosTime(pc(), dosTime);
  GetBiosDate(pc(), bios);
  GetBiosTime(pc(), biosTime);
  const PortReading ports = ReadPorts(pc());
  // ExpectClose needs all readings on one date. 23:59:58 is 86398 s, and 2 more make 86400, so
  // from that second on the test ends without comparing.
  if (SecondsOfDay(time) + 2 >= 24 * 3600) return;  // too near midnight to compare
  ExpectClose(dos, dosTime, date, time, 1, "DOS");
  ExpectClose(bios, biosTime, date, time, 1, "BIOS");
  ExpectClose(ports.date, ports.time, date, time, 1, "ports");
}

TEST_P(PcContract, TheCenturyCorrectionWritesTheCenturyByte) {
  SetBiosDate(pc(), ClockDate{2000, 1, 1});
  SetBiosTime(pc(), ClockTime{12, 0, 0, 0});
  WriteRtcRegister(pc(), rtc::kCentury, 19);  // what a chip that does not carry it leaves
  EXPECT_EQ(ReadRtcRegister(pc(), rtc::kCentury), 19);
  ClockDate bios;
  GetBiosDate(pc(), bios);
  // The year byte is 00 and the century byte now 19, and machines differ in the year they make of
  // that, so the expected value comes from the facts.
  EXPECT_EQ(bios.Year, facts().biosYearForCentury19Year00);

  WriteRtcRegister(pc(), rtc::kCentury, 20);  // the correction
  EXPECT_EQ(ReadRtcRegister(pc(), rtc::kCentury), 20);
  // The data port shows the register selected last, so this must directly follow the read of the
  // century byte; a BIOS call in between could select another.
  EXPECT_EQ(ReadRtcDataPort(pc()), 20);
  GetBiosDate(pc(), bios);
  EXPECT_EQ(bios, (ClockDate{2000, 1, 1}));
}

struct RolloverRow {
  const char* name;
  ClockDate from;
  ClockDate to;
  bool centuryChange;
};

constexpr RolloverRow kRollovers[] = {
    {.name = "1999 to 2000", .from = {1999, 12, 31}, .to = {2000, 1, 1}, .centuryChange = true},
    {.name = "to the leap day", .from = {2000, 2, 28}, .to = {2000, 2, 29}, .centuryChange = false},
    {.name = "past the leap day",
     .from = {2000, 2, 29},
     .to = {2000, 3, 1},
     .centuryChange = false},
    {.name = "2000 to 2001", .from = {2000, 12, 31}, .to = {2001, 1, 1}, .centuryChange = false},
    {.name = "2003 to 2004", .from = {2003, 12, 31}, .to = {2004, 1, 1}, .centuryChange = false},
};

TEST_P(PcContract, TheRtcRollsOverAtMidnight) {
  for (const RolloverRow& row : kRollovers) {
    SetBiosDate(pc(), row.from);
    // Two seconds before midnight plus a wait of three gives 00:00:01; the check below allows 2
    // for a machine whose time is real.
    SetBiosTime(pc(), ClockTime{23, 59, 58, 0});
    Wait(3s);
    const PortReading ports = ReadPorts(pc());
    ClockDate want = row.to;
    // A chip that leaves the century byte alone goes from 19/99 to 19/00, which ReadPorts joins as
    // 1900, so the wanted 2000 drops by 100.
    if (row.centuryChange && !facts().chipCarriesCentury) want.Year -= 100;
    EXPECT_EQ(ports.date, want) << row.name;
    EXPECT_EQ(ports.time.Hour, 0) << row.name;
    EXPECT_LE(ports.time.Second, 2) << row.name;
  }
}

// The window's test on the clock layer alone: the real time of day kept in
// ticks while the RTC holds a test date, then put back.
TEST_P(PcContract, ARolloverTestIsRestoredToTheRealDateAndTime) {
  ClockDate realDate;
  GetDosDate(pc(), realDate);
  TTickTimer ticks;
  // The mark is taken before the RTC is given its test date, while the machine still holds the
  // real time.
  ticks.Mark(pc());
  SetBiosDate(pc(), ClockDate{1999, 12, 31});
  SetBiosTime(pc(), ClockTime{23, 59, 58, 0});
  ticks.Read(pc(), true);
  for (int second = 0; second < 4; ++second) {
    Wait(1s);
    ticks.Read(pc(), true);
  }
  // Days is 0 unless a real midnight passed while the test ran; then the date read at the start is
  // out of date by that many days.
  const ClockDate today = AddDays(realDate, static_cast<int>(ticks.Days));
  SetBiosDate(pc(), today);
  // The answer is ignored: a machine that does not let DOS set its clock keeps its own date, and
  // the final comparison is with whatever DOS reports.
  SetDosDate(pc(), today);
  ticks.Read(pc(), true);
  ticks.Apply(pc());
  // This comes after Apply, because it copies DOS's time into the RTC and would otherwise copy the
  // time from before the ticks were put back.
  SyncRtcTimeFromDos(pc());

  ClockDate dos;
  ClockTime dosTime;
  GetDosDate(pc(), dos);
  GetDosTime(pc(), dosTime);
  // The ports are read after DOS because ExpectClose accepts a reading later than the wanted one,
  // not an earlier one.
  const PortReading ports = ReadPorts(pc());
  ClockTime dosSecond = dosTime;
  dosSecond.Hundredths = 0;
  if (SecondsOfDay(dosSecond) + 2 >= 24 * 3600) return;  // too near midnight to compare
  ExpectClose(ports.date, ports.time, dos, dosSecond, 1, "the RTC after the restore");
}

TEST_P(PcContract, TheUpdateInProgressWaitReadsOnlySettledSeconds) {
  SetBiosTime(pc(), ClockTime{12, 0, 0, 0});
  int last = ReadRtcRegister(pc(), rtc::kSeconds);
  // Thirty steps of 50 ms cover 1.5 s, so at least one change of second falls among the readings.
  for (int step = 0; step < 30; ++step) {
    Wait(50ms);
    const int seconds = ReadRtcRegister(pc(), rtc::kSeconds);
    ASSERT_LE(seconds, 59);
    // The remainder handles the turn of the minute: 59 to 0 gives (0 - 59 + 60) % 60 = 1. A step
    // back from 5 to 4 gives 59 and fails.
    const int moved = (seconds - last + 60) % 60;
    EXPECT_LE(moved, 1) << "step " << step;
    last = seconds;
  }
}

}  // namespace

// GoogleTest puts this name into the test's name, so it must be unique among the machines of one
// instantiation.
std::string ContractName(const ::testing::TestParamInfo<ContractFactory>& info) {
  return info.param.name;
}

}  // namespace testing
}  // namespace kronvel
