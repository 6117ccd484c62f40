// SPDX-License-Identifier: MIT
// Interrupt 21h functions 2Ah-2Dh: the DOS date kept by DOS, its time of day
// kept in the BIOS tick count, midnight learnt only from the BIOS's report, and
// the validation of the set functions.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "emulated_machine.h"
#include "pc/services.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;

// The fields are plain numbers with no check of their own, so a case can hold a date that no
// calendar has, such as month 13 or day 0, and hand it to DOS as it stands.
struct DosDate {
  unsigned year, month, day;
  friend bool operator==(const DosDate&, const DosDate&) = default;
};

// Google Test finds this operator through the namespace of DosDate and uses it to print both dates
// when a comparison fails. Months and days get no leading zero: 2001-6-5.
std::ostream& operator<<(std::ostream& os, const DosDate& d) {
  return os << d.year << '-' << d.month << '-' << d.day;
}

// Asking has an effect: the DOS call takes any midnight report still waiting and moves the date on
// before it answers. A test that must look without disturbing that reads m.pc.dosDate() instead.
DosDate GetDate(EmulatedMachine& m) {
  const Regs r = m.Dos(dos::kGetDate);
  // DOS gives plain binary numbers here, the whole year in CX, while the BIOS calls on the RTC
  // give BCD.
  return {r.cx, r.dh(), r.dl()};
}

// The registers for function 2Bh; the function number itself goes to Dos() separately. Month and
// day keep only their low eight bits, so a case must stay within 255 to reach DOS unchanged.
Regs DateRegs(unsigned year, unsigned month, unsigned day) {
  Regs r;
  r.cx = static_cast<uint16_t>(year);
  r.setDh(static_cast<uint8_t>(month));
  r.setDl(static_cast<uint8_t>(day));
  return r;
}

// The registers for function 2Dh. Each field is cut to eight bits: 100 hundredths or 0xFF arrive
// as written, but an hour of 256 would arrive as 0 and be a good one.
Regs TimeRegs(unsigned hour, unsigned minute, unsigned second, unsigned hundredths) {
  Regs r;
  r.setCh(static_cast<uint8_t>(hour));
  r.setCl(static_cast<uint8_t>(minute));
  r.setDh(static_cast<uint8_t>(second));
  r.setDl(static_cast<uint8_t>(hundredths));
  return r;
}

struct PowerOnCase {
  const char* name;
  // Comma-separated key=value pairs; start is the date and time at which the machine is powered
  // on.
  const char* settings;
  DosDate date;
  uint8_t weekday;  // 0 = Sunday
};

// Google Test calls this to show the parameter in its messages, so that a failure gives the name
// of the case and not a dump of its bytes.
void PrintTo(const PowerOnCase& c, std::ostream* os) {
  *os << c.name;
}

class DosPowerOn : public ::testing::TestWithParam<PowerOnCase> {};

// Nothing sets a date before the first question, so the answer can come only from what DOS took
// over at power-on. The weekday comes in AL of the same function, asked a second time with no time
// moved in between.
TEST_P(DosPowerOn, TakesItsDateFromTheRtc) {
  EmulatedMachine m{GetParam().settings};
  EXPECT_EQ(GetDate(m), GetParam().date);
  EXPECT_EQ(m.Dos(dos::kGetDate).al(), GetParam().weekday);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made of letters and digits only. Dates on both sides of each limit are paired, for example
// 1979 mapped to 2079 and 1980 left alone.
INSTANTIATE_TEST_SUITE_P(
    Starts, DosPowerOn,
    ::testing::Values(
        PowerOnCase{"LeapDay2000", "start=2000-02-29T10:00:00", {2000, 2, 29}, 2},
        PowerOnCase{"EveOfTheCentury", "start=1999-12-31T23:59:30", {1999, 12, 31}, 5},
        PowerOnCase{"FirstDosDate", "start=1980-01-01T00:00:00", {1980, 1, 1}, 2},
        // A date DOS refuses gives 1980-01-04 (a Friday); only a clock that
        // does not run gives the epoch.
        PowerOnCase{"BeforeDosDatesBegin", "start=1979-12-31T00:00:00", {1980, 1, 4}, 5},
        PowerOnCase{"AfterDosDatesEnd", "start=2100-03-01T00:00:00", {1980, 1, 4}, 5},
        PowerOnCase{"ClockStopped", "start=2000-02-29T10:00:00,clock=stopped", {1980, 1, 1}, 2},
        // A later operating system takes exactly 1900 for 2000, and no other year.
        PowerOnCase{
            "Repair1900", "start=1900-01-01T10:00:00,dos-boot=repair-1900", {2000, 1, 1}, 6},
        PowerOnCase{
            "No1901Repair", "start=1901-01-01T10:00:00,dos-boot=repair-1900", {1980, 1, 4}, 5},
        // A mapping DOS takes 1900-1979 as 2000-2079, both ends included, and
        // leaves 1980 on; the key alone maps on a profile that does not.
        PowerOnCase{
            "MapsTheFirstYear", "profile=counting,start=1900-01-01T10:00:00", {2000, 1, 1}, 6},
        PowerOnCase{
            "MapsTheLastYear", "profile=counting,start=1979-12-31T10:00:00", {2079, 12, 31}, 0},
        PowerOnCase{
            "LeavesTheFirstDosYear", "profile=counting,start=1980-01-01T10:00:00", {1980, 1, 1}, 2},
        PowerOnCase{"MapsByTheKeyAlone",
                    "profile=at,dos-boot=map,start=1979-12-31T10:00:00",
                    {2079, 12, 31},
                    0}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(DosTime, AtPowerOnIsTheRtcTime) {
  EmulatedMachine m{"start=2001-06-15T12:34:56"};
  const Regs t = m.Dos(dos::kGetTime);
  EXPECT_EQ(t.ch(), 12);
  EXPECT_EQ(t.cl(), 34);
  EXPECT_EQ(t.dh(), 56);
  EXPECT_LE(t.dl(), 5);  // within a tick of the whole second
}

// Only the BIOS count is changed here, never DOS's own time, so a DOS that kept a separate clock
// would still answer with hour 0.
TEST(DosTime, FollowsTheTickCount) {
  EmulatedMachine m{"start=2001-06-15T00:00:00"};
  Regs count;
  count.cx = 0x0001;
  // CX is the high word and DX the low one: 0x10008 is 65544. An hour is 1573040 / 24 = 65543.3
  // ticks, so 65543 would still read as 00:59:59 and 65544 is the first count in hour 1.
  count.dx = 0x0008;  // 65544 ticks: just past one hour of the day's 1800B0h
  m.Bios(bios::kSetTickCount, count);
  const Regs t = m.Dos(dos::kGetTime);
  EXPECT_EQ(t.ch(), 1);
  EXPECT_EQ(t.cl(), 0);
  EXPECT_EQ(t.dh(), 0);
}

TEST(DosTime, SettingTheTimeSetsTheTickCountAndTheRtc) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.At(500ms);
  EXPECT_EQ(m.Dos(dos::kSetTime, TimeRegs(23, 59, 50, 0)).al(), dos::kAccepted);
  const Regs count = m.Bios(bios::kReadTickCount);
  // 23:59:50 is 86390 seconds, and 86390 * 1573040 / 86400 = 1572857.94 ticks. The count has to go
  // up to 1572858; cut down to 1572857 it would read back as 23:59:49.
  EXPECT_EQ((uint32_t{count.cx} << 16) | count.dx, 1572858u);
  const Regs t = m.Dos(dos::kGetTime);
  EXPECT_EQ(t.cx, (23 << 8) | 59);
  EXPECT_EQ(t.dh(), 50);
  EXPECT_LE(t.dl(), 5);
  // The RTC's registers hold BCD, so hour 23 is 0x23 here, while the DOS registers above hold it
  // as binary 23.
  EXPECT_EQ(m.Read(rtc::kHours), 0x23);
  EXPECT_EQ(m.Read(rtc::kMinutes), 0x59);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x50);
}

// Noon is 786520 ticks and half a second is 9.1 more. Nine ticks would read back as 49 hundredths,
// under the lower bound; ten give 54. A tick is about 5.5 hundredths, hence the upper bound of 55.
TEST(DosTime, HundredthsCountInTheTickCount) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.Dos(dos::kSetTime, TimeRegs(12, 0, 0, 50));
  const Regs t = m.Dos(dos::kGetTime);
  EXPECT_EQ(t.dh(), 0);
  EXPECT_GE(t.dl(), 50);
  EXPECT_LE(t.dl(), 55);
}

struct RolloverCase {
  const char* name;
  DosDate before;
  DosDate after;
};

void PrintTo(const RolloverCase& c, std::ostream* os) {
  *os << c.name;
}

class DosMidnight : public ::testing::TestWithParam<RolloverCase> {};

// The machine starts at noon so that no midnight is waiting when the date is set. The time is then
// put ten seconds before midnight, and the clock is run one second past it.
TEST_P(DosMidnight, MovesTheDateOnWhenDosReadsTheReport) {
  EmulatedMachine m{"start=2001-06-15T12:00:00"};
  const DosDate b = GetParam().before;
  // If DOS refuses the starting date, the checks below mean nothing, so the test stops here.
  ASSERT_EQ(m.Dos(dos::kSetDate, DateRegs(b.year, b.month, b.day)).al(), dos::kAccepted);
  m.Dos(dos::kSetTime, TimeRegs(23, 59, 50, 0));
  // Setting the time close to midnight must not move the date by itself.
  EXPECT_EQ(GetDate(m), b);
  m.At(11s);
  // This question is itself the DOS call that takes the report; no other call comes between
  // midnight and the answer.
  EXPECT_EQ(GetDate(m), GetParam().after);
  const Regs t = m.Dos(dos::kGetTime);
  EXPECT_EQ(t.ch(), 0);
  EXPECT_EQ(t.cl(), 0);
}

// The last case reaches 2100-01-01, a date that the set function refuses: the limit of 2099 holds
// for dates given to DOS, not for those it counts up to.
INSTANTIATE_TEST_SUITE_P(
    Dates, DosMidnight,
    ::testing::Values(RolloverCase{"CenturyChange", {1999, 12, 31}, {2000, 1, 1}},
                      RolloverCase{"LeapDay2000", {2000, 2, 28}, {2000, 2, 29}},
                      RolloverCase{"AfterLeapDay2004", {2004, 2, 29}, {2004, 3, 1}},
                      RolloverCase{"NoLeapDay2001", {2001, 2, 28}, {2001, 3, 1}},
                      RolloverCase{"EndOfApril", {2003, 4, 30}, {2003, 5, 1}},
                      RolloverCase{"PastTheLastDosYear", {2099, 12, 31}, {2100, 1, 1}}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(DosMidnight, MovesTheDateOnOnlyThroughTheReport) {
  EmulatedMachine m{"start=1999-12-31T23:59:50"};
  m.At(11s);
  // Reads the date DOS holds without an interrupt. GetDate() here would take the report and
  // already show 2000-01-01.
  EXPECT_EQ(m.pc.dosDate(), std::chrono::year{1999} / 12 / 31);  // DOS has not looked yet
  // The answer is not needed: any read of the count by DOS takes the report, so asking for the
  // time moves the date too.
  m.Dos(dos::kGetTime);
  EXPECT_EQ(m.pc.dosDate(), std::chrono::year{2000} / 1 / 1);
}

// Two midnights with nobody asking: a counting BIOS reports 2, a flag 1; a
// DOS that takes AL as a flag moves on one day whatever it says.
TEST(DosMidnight, ADayPerReportOrPerMidnightByTheBiosAndTheDos) {
  struct Case {
    MidnightReport bios;
    // The full name is needed because plain DosMidnight in this namespace is the test fixture
    // above, which hides the enum.
    kronvel::DosMidnight dos;
    DosDate after;
  };
  // Two days are added only where both sides count, from the 15th to the 17th. If either the BIOS
  // reports a flag or DOS takes it as one, the second midnight is lost.
  for (const Case& c : {Case{MidnightReport::kFlag, kronvel::DosMidnight::kCount, {2001, 6, 16}},
                        Case{MidnightReport::kCount, kronvel::DosMidnight::kCount, {2001, 6, 17}},
                        Case{MidnightReport::kCount, kronvel::DosMidnight::kFlag, {2001, 6, 16}},
                        Case{MidnightReport::kFlag, kronvel::DosMidnight::kFlag, {2001, 6, 16}}}) {
    // Both traits are put into the configuration before the machine is built from it.
    MachineConfig config = Settings("start=2001-06-15T23:59:50");
    config.midnight = c.bios;
    config.dosMidnight = c.dos;
    EmulatedMachine m{config};
    // From 23:59:50 the midnights fall at 10 s and at 24 h + 10 s, so both have passed and DOS has
    // not been called since power-on.
    m.At(24h + 20s);
    // These cases have no name, so the two enum values are added to the message to tell which pair
    // failed.
    EXPECT_EQ(GetDate(m), c.after) << static_cast<int>(c.bios) << static_cast<int>(c.dos);
  }
}

struct MissedCase {
  const char* name;
  // The BIOS function that the other program calls; either of the two used clears the waiting
  // report.
  uint8_t takerFunction;
  uint16_t dx;  // the count a set writes
};

void PrintTo(const MissedCase& c, std::ostream* os) {
  *os << c.name;
}

// Another program reads (or resets) the count first and takes the report:
// DOS never learns of that midnight.
class DosMissesADay : public ::testing::TestWithParam<MissedCase> {};

TEST_P(DosMissesADay, WhenSomeoneElseTookTheReport) {
  EmulatedMachine m{"start=1999-12-31T23:59:50"};
  m.At(11s);
  Regs r;
  r.dx = GetParam().dx;
  m.Bios(GetParam().takerFunction, r);
  // The count already stands past midnight, but with the report gone DOS has nothing to tell it
  // that the day changed.
  EXPECT_EQ(GetDate(m), (DosDate{1999, 12, 31}));
  // The lost day is not made up: two midnights have passed since power-on, yet DOS stands at
  // January 1st, one day behind.
  m.At(std::chrono::days{1} + 11s);
  EXPECT_EQ(GetDate(m), (DosDate{2000, 1, 1}));  // the next midnight it sees
}

// Eighteen ticks are just under a second, close to the 00:00:01 the machine has reached. The set
// therefore leaves the next midnight almost where it was, and both cases can share the same times.
INSTANTIATE_TEST_SUITE_P(Takers, DosMissesADay,
                         ::testing::Values(MissedCase{"ReadOfTheCount", bios::kReadTickCount, 0},
                                           MissedCase{"SetOfTheCount", bios::kSetTickCount, 18}),
                         [](const auto& info) { return std::string{info.param.name}; });

struct SkipCase {
  const char* name;
  const char* settings;
  DosDate after;
};

void PrintTo(const SkipCase& c, std::ostream* os) {
  *os << c.name;
}

// Three midnights pass before DOS reads the count: a flag tells it of one, a
// counting BIOS of all three.
class DosAfterDaysUnread : public ::testing::TestWithParam<SkipCase> {};

TEST_P(DosAfterDaysUnread, MovesOnByWhatTheBiosReports) {
  EmulatedMachine m{GetParam().settings};
  // The midnights fall at 10 s, one day + 10 s and two days + 10 s, so this is one second past the
  // third.
  m.At(days{2} + 11s);
  EXPECT_EQ(GetDate(m), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DosAfterDaysUnread,
    ::testing::Values(SkipCase{"Flag", "start=1999-12-31T23:59:50", {2000, 1, 1}},
                      SkipCase{"Count", "start=1999-12-31T23:59:50,midnight=count", {2000, 1, 3}}),
    [](const auto& info) { return std::string{info.param.name}; });

struct DateValidationCase {
  const char* name;
  DosDate date;
  // The expected answer in AL, which also chooses what the test checks afterwards: the new date,
  // or the old one kept.
  uint8_t al;
};

void PrintTo(const DateValidationCase& c, std::ostream* os) {
  *os << c.name;
}

class DosSetDate : public ::testing::TestWithParam<DateValidationCase> {};

// Each date is checked in two places, in DOS and in the RTC, since an accepted set must reach both
// and a refused one must change neither.
TEST_P(DosSetDate, AcceptsOnlyRealDatesFrom1980To2099) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  const DosDate d = GetParam().date;
  EXPECT_EQ(m.Dos(dos::kSetDate, DateRegs(d.year, d.month, d.day)).al(), GetParam().al);
  const bool accepted = GetParam().al == dos::kAccepted;
  EXPECT_EQ(GetDate(m), accepted ? d : (DosDate{2001, 6, 15}));
  const Regs rtc = m.Bios(bios::kReadRtcDate);
  if (accepted) {
    // The RTC date comes as BCD with the century apart: 2099 gives CH 0x20 and CL 0x99.
    EXPECT_EQ(rtc.ch(), ToBcd(d.year / 100));
    EXPECT_EQ(rtc.cl(), ToBcd(d.year % 100));
    EXPECT_EQ(rtc.dh(), ToBcd(d.month));
    EXPECT_EQ(rtc.dl(), ToBcd(d.day));
  } else {
    // The starting date, 2001-06-15, in BCD.
    EXPECT_EQ(rtc.cx, 0x2001);
    EXPECT_EQ(rtc.dx, 0x0615);
  }
}

// The first two cases are the ends of the range, and 1979-12-31 and 2100-01-01 lie one day outside
// it. A year of 99 is taken as the year 99, not as 1999, and so falls below 1980.
INSTANTIATE_TEST_SUITE_P(
    Dates, DosSetDate,
    ::testing::Values(DateValidationCase{"FirstDay", {1980, 1, 1}, dos::kAccepted},
                      DateValidationCase{"LastDay", {2099, 12, 31}, dos::kAccepted},
                      DateValidationCase{"LeapDay2000", {2000, 2, 29}, dos::kAccepted},
                      DateValidationCase{"EveOfTheCentury", {1999, 12, 31}, dos::kAccepted},
                      DateValidationCase{"Before1980", {1979, 12, 31}, dos::kRejected},
                      DateValidationCase{"After2099", {2100, 1, 1}, dos::kRejected},
                      DateValidationCase{"NoLeapDay2001", {2001, 2, 29}, dos::kRejected},
                      DateValidationCase{"NoLeapDay2100", {2100, 2, 29}, dos::kRejected},
                      DateValidationCase{"Month13", {1999, 13, 1}, dos::kRejected},
                      DateValidationCase{"Month0", {1999, 0, 10}, dos::kRejected},
                      DateValidationCase{"April31", {1999, 4, 31}, dos::kRejected},
                      DateValidationCase{"Day0", {1999, 4, 0}, dos::kRejected},
                      DateValidationCase{"YearAsTwoDigits", {99, 12, 31}, dos::kRejected}),
    [](const auto& info) { return std::string{info.param.name}; });

struct TimeValidationCase {
  const char* name;
  unsigned hour, minute, second, hundredths;
  uint8_t al;
};

void PrintTo(const TimeValidationCase& c, std::ostream* os) {
  *os << c.name;
}

class DosSetTime : public ::testing::TestWithParam<TimeValidationCase> {};

// A refused time must leave all of the old one: a set that stored the good fields before meeting
// the bad one would show in the hour or minute read back.
TEST_P(DosSetTime, RejectsFieldsOutOfRangeAndKeepsTheTime) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  const auto& c = GetParam();
  EXPECT_EQ(m.Dos(dos::kSetTime, TimeRegs(c.hour, c.minute, c.second, c.hundredths)).al(), c.al);
  const Regs t = m.Dos(dos::kGetTime);
  // The hundredths are left out of the comparison because the time comes back in whole ticks, so
  // 99 need not read as 99.
  if (c.al == dos::kAccepted) {
    EXPECT_EQ(t.ch(), c.hour);
    EXPECT_EQ(t.cl(), c.minute);
    EXPECT_EQ(t.dh(), c.second);
  } else {
    EXPECT_EQ(t.cx, (10 << 8) | 20);  // 10:20
    EXPECT_EQ(t.dh(), 30);
    EXPECT_EQ(m.Read(rtc::kHours), 0x10);  // the RTC keeps its time too
  }
}

// 23:59:59.99 comes to 1573039.8 ticks. The count must stay at 1573039, the last of the day, for
// hour 23 to be read back; 1573040 would already be midnight.
INSTANTIATE_TEST_SUITE_P(
    Times, DosSetTime,
    ::testing::Values(TimeValidationCase{"Midnight", 0, 0, 0, 0, dos::kAccepted},
                      TimeValidationCase{"LastHundredth", 23, 59, 59, 99, dos::kAccepted},
                      TimeValidationCase{"Hour24", 24, 0, 0, 0, dos::kRejected},
                      TimeValidationCase{"Minute60", 23, 60, 0, 0, dos::kRejected},
                      TimeValidationCase{"Second60", 23, 59, 60, 0, dos::kRejected},
                      TimeValidationCase{"Hundredths100", 23, 59, 59, 100, dos::kRejected},
                      TimeValidationCase{"AllFF", 0xFF, 0xFF, 0xFF, 0xFF, dos::kRejected}),
    [](const auto& info) { return std::string{info.param.name}; });

// The date and time offered are good ones that DOS accepts in the tests above, so only the two
// refuse settings can be the cause of the refusal.
TEST(DosFaults, RefusesEverySetAndKeepsItsClock) {
  EmulatedMachine m{"start=2001-06-15T10:20:30,dos-date=refuse,dos-time=refuse"};
  EXPECT_EQ(m.Dos(dos::kSetDate, DateRegs(2000, 1, 1)).al(), dos::kRejected);
  EXPECT_EQ(m.Dos(dos::kSetTime, TimeRegs(23, 59, 50, 0)).al(), dos::kRejected);
  EXPECT_EQ(GetDate(m), (DosDate{2001, 6, 15}));
  EXPECT_EQ(m.Dos(dos::kGetTime).ch(), 10);
  EXPECT_EQ(m.Read(rtc::kYear), 0x01);
  // The refusal of dates can be lifted while the machine runs, and the same date is then accepted.
  // The refusal of times is a separate setting.
  m.pc.setDosRefusesDates(false);
  EXPECT_EQ(m.Dos(dos::kSetDate, DateRegs(2000, 1, 1)).al(), dos::kAccepted);
}

struct RecordCase {
  const char* name;
  DosVersion version;
  uint8_t function;
  Regs regs;
  // The RTC afterwards, BCD: CH:CL:DH of the time, CX:DX of the date (century,
  // year, month, day).
  uint16_t timeCx;
  uint8_t timeDh;
  uint16_t dateCx;
  uint16_t dateDx;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

// DOS 3.3 and later write the whole date-and-time record into the RTC on 2Bh
// and 2Dh; before 3.3 they write nothing. The RTC runs on 1990-01-01 00:00:00
// while DOS holds 2001-06-15 10:20:30.
class DosCmosRecord : public ::testing::TestWithParam<RecordCase> {};

// Giving the RTC another date and time than DOS holds shows where each half came from: a value of
// 1990 or 00:00 afterwards means that DOS did not write that half.
TEST_P(DosCmosRecord, WritesBothHalvesOnDos33AndNothingBefore) {
  MachineConfig config = Settings("start=2001-06-15T10:20:30");
  config.dos = GetParam().version;
  EmulatedMachine m{config};
  // Half a second after the start DOS is still within second 30, the value expected in the RTC
  // once DOS writes its time there.
  m.At(500ms);
  // Registers left at zero set the RTC to 00:00:00.
  Regs rtcTime;
  m.Bios(bios::kSetRtcTime, rtcTime);
  Regs rtcDate;
  rtcDate.cx = 0x1990;
  rtcDate.dx = 0x0101;
  m.Bios(bios::kSetRtcDate, rtcDate);

  EXPECT_EQ(m.Dos(GetParam().function, GetParam().regs).al(), dos::kAccepted);
  const Regs time = m.Bios(bios::kReadRtcTime);
  EXPECT_EQ(time.cx, GetParam().timeCx);
  EXPECT_EQ(time.dh(), GetParam().timeDh);
  const Regs date = m.Bios(bios::kReadRtcDate);
  EXPECT_EQ(date.cx, GetParam().dateCx);
  EXPECT_EQ(date.dx, GetParam().dateDx);
}

// Each call gives DOS one half, and the other must come from DOS's own clock: setting the date
// brings 10:20:30 along, and setting the time brings 2001-06-15.
INSTANTIATE_TEST_SUITE_P(Versions, DosCmosRecord,
                         ::testing::Values(RecordCase{.name = "SetDateWritesTheDosTimeToo",
                                                      .version = DosVersion::k3_3OrLater,
                                                      .function = dos::kSetDate,
                                                      .regs = DateRegs(2004, 2, 28),
                                                      .timeCx = 0x1020,
                                                      .timeDh = 0x30,
                                                      .dateCx = 0x2004,
                                                      .dateDx = 0x0228},
                                           RecordCase{.name = "SetTimeWritesTheDosDateToo",
                                                      .version = DosVersion::k3_3OrLater,
                                                      .function = dos::kSetTime,
                                                      .regs = TimeRegs(23, 59, 50, 0),
                                                      .timeCx = 0x2359,
                                                      .timeDh = 0x50,
                                                      .dateCx = 0x2001,
                                                      .dateDx = 0x0615},
                                           RecordCase{.name = "SetDateBefore33WritesNothing",
                                                      .version = DosVersion::kBefore3_3,
                                                      .function = dos::kSetDate,
                                                      .regs = DateRegs(2004, 2, 28),
                                                      .timeCx = 0x0000,
                                                      .timeDh = 0x00,
                                                      .dateCx = 0x1990,
                                                      .dateDx = 0x0101},
                                           RecordCase{.name = "SetTimeBefore33WritesNothing",
                                                      .version = DosVersion::kBefore3_3,
                                                      .function = dos::kSetTime,
                                                      .regs = TimeRegs(23, 59, 50, 0),
                                                      .timeCx = 0x0000,
                                                      .timeDh = 0x00,
                                                      .dateCx = 0x1990,
                                                      .dateDx = 0x0101}),
                         [](const auto& info) { return std::string{info.param.name}; });

// Right after a midnight nobody has read yet, DOS 3.3 takes the report before
// it writes the record: the RTC gets today's date, and the date DOS was just
// given is not moved on by that old midnight later.
TEST(DosCmosRecord, ASetAfterAnUnreadMidnightTakesTheReportFirst) {
  EmulatedMachine m{"start=2001-06-15T23:59:50"};
  // The clock now stands at 00:00:01 on June 16th, while DOS still holds the 15th and the report
  // waits.
  m.At(11s);
  m.Dos(dos::kSetTime, TimeRegs(0, 0, 11, 0));
  // Had the record been written before the report was taken, the RTC would hold 0x0615.
  EXPECT_EQ(m.Bios(bios::kReadRtcDate).dx, 0x0616);
  m.Dos(dos::kSetDate, DateRegs(2001, 6, 16));
  // A report still waiting would be taken by this very question and turn the 16th into the 17th.
  EXPECT_EQ(GetDate(m), (DosDate{2001, 6, 16}));
}

}  // namespace
}  // namespace kronvel::testing
