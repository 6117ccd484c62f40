// SPDX-License-Identifier: MIT
// The program's clock layer against the emulated machine: what it writes
// through one path comes back through the others.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <variant>

#include "clock/clock_readers.h"
#include "clock/clock_types.h"
#include "clock/clock_writers.h"
#include "clock/rtc_access.h"
#include "clock/tick_timer.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/rtc_registers.h"
#include "pc/time_source.h"

namespace kronvel {

// Found by GoogleTest when an EXPECT on two dates fails, so the message shows a date and not raw
// bytes. Month and Day are byte-sized, and the int{} keeps the stream from printing them as
// characters.
std::ostream& operator<<(std::ostream& os, const ClockDate& d) {
  return os << d.Year << '-' << int{d.Month} << '-' << int{d.Day};
}

namespace {

using namespace std::chrono_literals;

// A text that does not parse fails the test without ending it: the caller goes on with a
// default-constructed config, and the parser's message stands in the report.
MachineConfig Settings(const std::string& text) {
  auto parsed = ParseMachineConfig(text);
  if (auto* error = std::get_if<MachineConfigError>(&parsed)) ADD_FAILURE() << error->message;
  return std::get_if<MachineConfig>(&parsed) ? std::get<MachineConfig>(parsed) : MachineConfig{};
}

// The order of the members matters: pc is built from time and config, so both must be declared
// before it, and they outlive it when the struct is destroyed.
struct Machine {
  explicit Machine(const std::string& settings) : config(Settings(settings)) {}
  VirtualTimeSource time;
  MachineConfig config;
  EmulatedPc pc{time, config};
};

// Goes through sys_days, so month lengths and leap years come from the calendar and not from the
// code under test: 2000-02-28 gives 2000-02-29, and 1999-12-31 gives 2000-01-01.
ClockDate NextDay(ClockDate d) {
  using namespace std::chrono;
  const year_month_day next{sys_days{year{d.Year} / month{d.Month} / day{d.Day}} + days{1}};
  return {static_cast<uint16_t>(static_cast<int>(next.year())),
          static_cast<uint8_t>(static_cast<unsigned>(next.month())),
          static_cast<uint8_t>(static_cast<unsigned>(next.day()))};
}

// DOS tells the time in ticks of about 5.5 hundredths.
constexpr int kOneTick = 6;

// Counts from midnight without wrapping: 00:00:05.00 is 500 and 23:59:50.00 is 8639000, so a clock
// that failed to pass midnight lands far outside a tolerance of one tick.
int HundredthsOfDay(const ClockTime& t) {
  return ((t.Hour * 60 + t.Minute) * 60 + t.Second) * 100 + t.Hundredths;
}

TEST(CenturyCorrection, FixesTheCenturyByteTheChipLeftAt19) {
  Machine m{"start=1999-12-31T23:59:50"};
  // Fifteen seconds from 23:59:50 reach 00:00:05 of the new year. The year byte has wrapped to 0
  // while the century byte still holds 19, which the BIOS joins to 1900.
  m.time.advance(15s);
  ASSERT_EQ(ReadRtcRegister(m.pc, rtc::kYear), 0);
  ASSERT_EQ(ReadRtcRegister(m.pc, rtc::kCentury), 19);
  ClockDate before;
  GetBiosDate(m.pc, before);
  EXPECT_EQ(before, (ClockDate{1900, 1, 1}));

  WriteRtcRegister(m.pc, rtc::kCentury, 20);  // year below 80: the 2000s
  // The write leaves the century register selected, so the data port alone must already show the
  // new value before the next line selects the register again.
  EXPECT_EQ(ReadRtcDataPort(m.pc), 20);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kCentury), 20);
  ClockDate after;
  GetBiosDate(m.pc, after);
  EXPECT_EQ(after, (ClockDate{2000, 1, 1}));
}

TEST(CenturyCorrection, IsNotNeededWhenTheChipsetCarriesTheCentury) {
  Machine m{"start=1999-12-31T23:59:50,century=chip"};
  m.time.advance(15s);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kCentury), 20);
}

TEST(CmosReadings, TheDataPortShowsWhicheverRegisterTheBiosTouchedLast) {
  Machine m{"start=1999-12-31T12:00:00"};
  const uint8_t reference = ReadRtcRegister(m.pc, rtc::kRegD);
  EXPECT_EQ(reference, 80);
  EXPECT_EQ(ReadRtcDataPort(m.pc), reference);
  ClockTime time;
  GetBiosTime(m.pc, time);
  // The start hour, 12, differs from the 80 read above, so the change proves that the BIOS call
  // moved the selection.
  EXPECT_EQ(ReadRtcDataPort(m.pc), 12);  // the hours register, not D
  ClockDate date;
  GetDosDate(m.pc, date);
  EXPECT_EQ(ReadRtcDataPort(m.pc), 12);  // DOS reads the tick count, not the RTC
}

struct RolloverCase {
  const char* name;
  ClockDate test;
  const char* century;
  uint8_t centuryAfter;
};

// GoogleTest calls this to describe a parameter; without it the struct would be dumped as bytes.
void PrintTo(const RolloverCase& c, std::ostream* os) {
  *os << c.name;
}

class SimulatedRollover : public ::testing::TestWithParam<RolloverCase> {};

// The clocks set through the BIOS and DOS to 23:59:50 of a test date, read
// back through the ports and the services fifteen seconds later.
TEST_P(SimulatedRollover, PassesMidnightOnEveryClock) {
  // The machine starts on a date and time that no case uses, so a set call that did nothing cannot
  // pass for one that worked.
  Machine m{std::string{"start=2001-06-15T10:20:30,century="} + GetParam().century};
  const ClockDate test = GetParam().test;
  const ClockTime before{23, 59, 50, 0};
  m.time.advance(500ms);
  SetBiosDate(m.pc, test);
  SetBiosTime(m.pc, before);
  SetDosDate(m.pc, test);
  SetDosTime(m.pc, before);

  ClockDate dos;
  GetDosDate(m.pc, dos);
  EXPECT_EQ(dos, test);

  m.time.advance(15s);
  const ClockDate next = NextDay(test);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kDayOfMonth), next.Day);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kMonth), next.Month);
  // The register holds the year within the century: 2004 is expected as 4.
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kYear), next.Year % 100);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kCentury), GetParam().centuryAfter);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kSeconds), 5);

  ClockDate bios;
  GetBiosDate(m.pc, bios);
  // The BIOS year is built from the century byte the chip is expected to hold. Century1999Ram
  // therefore expects 1900 here, from 19 * 100 + 0, while DOS below must show the true next day in
  // 2000.
  EXPECT_EQ(bios, (ClockDate{static_cast<uint16_t>(GetParam().centuryAfter * 100 + next.Year % 100),
                             next.Month, next.Day}));
  ClockTime biosTime;
  GetBiosTime(m.pc, biosTime);
  EXPECT_EQ(biosTime, (ClockTime{0, 0, 5, 0}));

  GetDosDate(m.pc, dos);
  EXPECT_EQ(dos, next);
  ClockTime dosTime;
  GetDosTime(m.pc, dosTime);
  // Five seconds past midnight are 500 hundredths; DOS may be off by the tick it rounds to.
  EXPECT_NEAR(HundredthsOfDay(dosTime), 500, kOneTick);
}

INSTANTIATE_TEST_SUITE_P(
    TestDates, SimulatedRollover,
    ::testing::Values(RolloverCase{"Century1999Ram", {1999, 12, 31}, "ram", 19},
                      RolloverCase{"Century1999Chip", {1999, 12, 31}, "chip", 20},
                      RolloverCase{"LeapYear2000", {2000, 2, 28}, "ram", 20},
                      RolloverCase{"Year2000To2001", {2000, 12, 31}, "ram", 20},
                      RolloverCase{"Year2001To2002", {2001, 12, 31}, "ram", 20},
                      RolloverCase{"Year2002To2003", {2002, 12, 31}, "ram", 20},
                      RolloverCase{"Year2003To2004", {2003, 12, 31}, "chip", 20},
                      RolloverCase{"LeapYear2004", {2004, 2, 28}, "chip", 20}),
    [](const auto& info) { return std::string{info.param.name}; });

// The accumulator samples once a second, so it, not DOS, takes the BIOS's
// midnight report; it hands the day on, and keeps the real time of day.
TEST(TickAccumulator, CarriesTheDosDateAndTheTimeOfDayAcrossARealMidnight) {
  Machine m{"start=2003-12-31T23:59:00"};
  TTickTimer ticks;
  ticks.Read(m.pc, true);
  m.time.advance(500ms);
  ticks.Mark(m.pc);
  // The loop starts at 23:59:00.5, so the 60th sample, at 00:00:00.5, is the first one after
  // midnight. The other 60 check that the day is not counted twice.
  for (int second = 1; second <= 120; ++second) {
    m.time.advance(1s);
    ticks.Read(m.pc, true);
  }
  EXPECT_EQ(ticks.Days, 1u);
  EXPECT_EQ(ticks.Ticks, m.pc.tickCount());

  ClockDate dos;
  GetDosDate(m.pc, dos);
  EXPECT_EQ(dos, (ClockDate{2004, 1, 1}));
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kYear), 4);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kMonth), 1);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kDayOfMonth), 1);
  EXPECT_EQ(ReadRtcRegister(m.pc, rtc::kCentury), 20);

  // Writes the accumulated time back to the machine; DOS must still show the true time afterwards,
  // 00:01:00.5.
  ticks.Apply(m.pc);
  ClockTime time;
  GetDosTime(m.pc, time);
  EXPECT_NEAR(HundredthsOfDay(time), 6050, kOneTick);  // 23:59:00 and 120.5 s
}

// The pass-on of a midnight to DOS writes the RTC through DOS's clock driver;
// every byte that call changed is put back as the machine made it, on every
// layout of the century: 32h plain RAM, the chip's 32h, the counter at 48h,
// 37h with the configuration CRC at 32h-33h. DOS 1999-12-31 with the RTC
// left at 1999 by a machine that carried nothing: DOS moves on to 2000, and
// no century byte of the RTC's changes.
TEST(MidnightPassOn, PutsBackEveryRtcByteTheDosCallChangedOnEveryCenturyLayout) {
  for (const char* century : {"ram", "chip", "counter", "ram-37h"}) {
    SCOPED_TRACE(century);
    Machine m{std::string{"start=1999-12-31T23:59:58,century="} + century};
    SetDosDate(m.pc, {1999, 12, 31});
    SetDosTime(m.pc, {23, 59, 58, 0});
    TTickTimer ticks;
    ticks.Read(m.pc, true);
    const uint8_t before[] = {m.pc.cmos(rtc::kCentury), m.pc.cmos(rtc::kCenturyAt37h),
                              m.pc.cmos(rtc::kCenturyCounter), m.pc.cmos(rtc::kConfigChecksumLow)};
    m.time.advance(4s);
    const uint8_t rolled[] = {m.pc.cmos(rtc::kCentury), m.pc.cmos(rtc::kCenturyAt37h),
                              m.pc.cmos(rtc::kCenturyCounter), m.pc.cmos(rtc::kYear)};
    ticks.Read(m.pc, true);  // takes the midnight and passes it on

    ClockDate dos;
    GetDosDate(m.pc, dos);
    EXPECT_EQ(dos, (ClockDate{2000, 1, 1}));
    EXPECT_EQ(m.pc.cmos(rtc::kCentury), rolled[0]);
    EXPECT_EQ(m.pc.cmos(rtc::kCenturyAt37h), rolled[1]);
    EXPECT_EQ(m.pc.cmos(rtc::kCenturyCounter), rolled[2]);
    EXPECT_EQ(m.pc.cmos(rtc::kYear), rolled[3]);
    EXPECT_EQ(m.pc.cmos(rtc::kConfigChecksumLow), before[3]);
    // The machine's own century byte is as the chip left it at 99 -> 00.
    const uint8_t own = m.pc.cmos(CenturyByteOf(m.pc.traits().century));
    EXPECT_EQ(own, std::string{century} == "ram" || std::string{century} == "ram-37h"
                       ? before[std::string{century} == "ram" ? 0 : 1]
                       : 0x20);
  }
}

}  // namespace
}  // namespace kronvel
