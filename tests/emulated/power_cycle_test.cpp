// SPDX-License-Identifier: MIT
// The machine switched off and on: the RTC counting on its battery by the
// chip's own rules, then the start-up of a PC of its era on every profile (the
// POST rule, the tick count from the RTC, the DOS boot rule).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>

#include "emulated/machine_profiles.h"
#include "emulated_machine.h"
#include "pc/services.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

std::string Hex2(uint8_t byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

std::string Dec2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02u", value);
  return text;
}

// What each clock shows, as text: the ports' BCD bytes as they are, the BIOS's
// INT 1Ah 04h/02h, DOS's 2Ah/2Ch.
struct Shown {
  std::string ports;  // CCYY-MM-DD hh:mm:ss from 32h, 09h, 08h, 07h, 04h, 02h, 00h
  std::string bios;   // CCYY-MM-DD, or "carry"
  std::string dos;    // YYYY-MM-DD hh:mm:ss
};

Shown Show(EmulatedMachine& m) {
  Shown shown;
  shown.ports = Hex2(m.Read(rtc::kCentury)) + Hex2(m.Read(rtc::kYear)) + "-" +
                Hex2(m.Read(rtc::kMonth)) + "-" + Hex2(m.Read(rtc::kDayOfMonth)) + " " +
                Hex2(m.Read(rtc::kHours)) + ":" + Hex2(m.Read(rtc::kMinutes)) + ":" +
                Hex2(m.Read(rtc::kSeconds));
  const Regs bios = m.Bios(bios::kReadRtcDate);
  shown.bios = bios.carry ? "carry"
                          : Hex2(bios.ch()) + Hex2(bios.cl()) + "-" + Hex2(bios.dh()) + "-" +
                                Hex2(bios.dl());
  const Regs date = m.Dos(dos::kGetDate);
  const Regs time = m.Dos(dos::kGetTime);
  shown.dos = std::to_string(date.cx) + "-" + Dec2(date.dh()) + "-" + Dec2(date.dl()) + " " +
              Dec2(time.ch()) + ":" + Dec2(time.cl()) + ":" + Dec2(time.dh());
  return shown;
}

std::string Setting(std::string_view profile, std::string_view start) {
  return "profile=" + std::string{profile} + ",start=" + std::string{start};
}

// RTC at 23:59:50 on a critical date, off for 60 s, on: what each clock shows
// after the start-up.
struct RolloverCase {
  std::string_view profile;
  std::string_view start;
  std::string_view ports;  // the RTC's date through the ports
  std::string_view bios;   // INT 1Ah 04h
  std::string_view dos;    // DOS's date
};

void PrintTo(const RolloverCase& c, std::ostream* os) {
  *os << c.profile << " " << c.start;
}

class PowerOffRollover : public ::testing::TestWithParam<RolloverCase> {};

TEST_P(PowerOffRollover, ShowsWhatTheProfilesRulesGive) {
  const RolloverCase& c = GetParam();
  EmulatedMachine m{Setting(c.profile, std::string{c.start} + "T23:59:50")};
  m.pc.PowerCycle(60s);
  const Shown shown = Show(m);
  EXPECT_EQ(shown.ports, std::string{c.ports} + " 00:00:50");
  EXPECT_EQ(shown.bios, c.bios);
  EXPECT_EQ(shown.dos, std::string{c.dos} + " 00:00:50");
}

constexpr std::string_view k1999 = "1999-12-31", k2000Leap = "2000-02-28", k2000End = "2000-12-31",
                           k2004Leap = "2004-02-28", k2099 = "2099-12-31";

// The year-range BIOS raises a year below 94 already at the first power-on, so
// its machines start in 2094 and count that year's calendar (not leap).
INSTANTIATE_TEST_SUITE_P(
    Profiles, PowerOffRollover,
    ::testing::Values(
        RolloverCase{"at", k1999, "1900-01-01", "1900-01-01", "1980-01-04"},
        RolloverCase{"at", k2000Leap, "2000-02-29", "2000-02-29", "2000-02-29"},
        RolloverCase{"at", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"at", k2004Leap, "2004-02-29", "2004-02-29", "2004-02-29"},
        RolloverCase{"at", k2099, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"post-repair", k1999, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"post-repair", k2000Leap, "2000-02-29", "2000-02-29", "2000-02-29"},
        RolloverCase{"post-repair", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"post-repair", k2004Leap, "2004-02-29", "2004-02-29", "2004-02-29"},
        RolloverCase{"post-repair", k2099, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"bios-repair", k1999, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"bios-repair", k2000Leap, "2000-02-29", "2000-02-29", "2000-02-29"},
        RolloverCase{"bios-repair", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"bios-repair", k2004Leap, "2004-02-29", "2004-02-29", "2004-02-29"},
        RolloverCase{"bios-repair", k2099, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"year-range", k1999, "1994-01-01", "1994-01-01", "1994-01-01"},
        RolloverCase{"year-range", k2000Leap, "2094-03-01", "2094-03-01", "2094-03-01"},
        RolloverCase{"year-range", k2000End, "2095-01-01", "2095-01-01", "2095-01-01"},
        RolloverCase{"year-range", k2004Leap, "2094-03-01", "2094-03-01", "2094-03-01"},
        RolloverCase{"year-range", k2099, "2094-01-01", "2094-01-01", "2094-01-01"},
        // The chip loads its fixed 20 at 99 -> 00: 2100 is 2000 again.
        RolloverCase{"chip-century", k1999, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"chip-century", k2000Leap, "2000-02-29", "2000-02-29", "2000-02-29"},
        RolloverCase{"chip-century", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"chip-century", k2004Leap, "2004-02-29", "2004-02-29", "2004-02-29"},
        RolloverCase{"chip-century", k2099, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"counting", k1999, "1900-01-01", "1900-01-01", "2000-01-01"},
        RolloverCase{"counting", k2000Leap, "2000-02-29", "2000-02-29", "2000-02-29"},
        RolloverCase{"counting", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"counting", k2004Leap, "2004-02-29", "2004-02-29", "2004-02-29"},
        RolloverCase{"counting", k2099, "2000-01-01", "2000-01-01", "2000-01-01"},
        // The BIOS returns century 20 for a low year; the RTC keeps 19.
        RolloverCase{"misreport", k1999, "1900-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"misreport", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        // The standard fix repairs 19 for the year 00 or 01 at power-on, not 21.
        RolloverCase{"standard-fix", k1999, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"standard-fix", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"standard-fix", k2099, "2000-01-01", "2000-01-01", "2000-01-01"},
        // The DOS that hooks 04h gives every caller 20xx; the ports keep 19.
        RolloverCase{"dos-repair", k1999, "1900-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"dos-repair", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        // Back to 19 at every boot.
        RolloverCase{"revert-1900", k1999, "1900-01-01", "1900-01-01", "1980-01-04"},
        RolloverCase{"revert-1900", k2000End, "1901-01-01", "1901-01-01", "1980-01-04"},
        // The ports' 32h holds the high byte of the configuration CRC (00 with
        // no configuration).
        RolloverCase{"century-37h", k1999, "0000-01-01", "1900-01-01", "1980-01-04"},
        RolloverCase{"century-37h", k2000End, "0001-01-01", "2001-01-01", "2001-01-01"},
        // Exactly 1900 is repaired at boot, and written back.
        RolloverCase{"os-repair", k1999, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"os-repair", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"early-at", k1999, "1900-01-01", "1900-01-01", "1980-01-04"},
        RolloverCase{"y2k-ready", k1999, "2000-01-01", "2000-01-01", "2000-01-01"},
        RolloverCase{"y2k-ready", k2000Leap, "2000-02-29", "2000-02-29", "2000-02-29"},
        RolloverCase{"y2k-ready", k2000End, "2001-01-01", "2001-01-01", "2001-01-01"},
        RolloverCase{"y2k-ready", k2004Leap, "2004-02-29", "2004-02-29", "2004-02-29"},
        RolloverCase{"y2k-ready", k2099, "2000-01-01", "2000-01-01", "2000-01-01"}),
    [](const auto& info) {
      std::string name = std::string{info.param.profile} + "_" + std::string{info.param.start};
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name;
    });

// The same power-off, on every profile, as one table: printed with
// KRONVEL_PRINT_POWER_OFF_TABLE set (for the docs). A row per profile and date.
TEST(PowerOffRollover, TableOfEveryProfile) {
  std::string table =
      "profile       RTC before           off  ports after          BIOS 04h    DOS after\n";
  for (const MachineProfile& profile : kMachineProfiles) {
    for (const std::string_view start : {k1999, k2000Leap, k2000End, k2004Leap, k2099}) {
      EmulatedMachine m{Setting(profile.name, std::string{start} + "T23:59:50")};
      const std::string before = Show(m).ports;
      m.pc.PowerCycle(60s);
      const Shown after = Show(m);
      char row[160];
      std::snprintf(row, sizeof row, "%-13s %s  60s  %s  %-10s  %s\n",
                    std::string{profile.name}.c_str(), before.c_str(), after.ports.c_str(),
                    after.bios.c_str(), after.dos.c_str());
      table += row;
      // Whatever the date, DOS's time is the RTC's after the start-up.
      EXPECT_EQ(after.dos.substr(11), after.ports.substr(11)) << profile.name << " " << start;
    }
  }
  if (std::getenv("KRONVEL_PRINT_POWER_OFF_TABLE")) std::cout << table;
}

// A date whose day and month are not 01, set through DOS, kept over a power
// cycle: every profile keeps it but the year-range BIOS, which raises the year
// 00 to 94, and the early AT, whose DOS never wrote it to the RTC.
struct RetentionCase {
  std::string_view profile;
  std::string_view dos;  // after the power cycle
};

class DateRetention : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(DateRetention, SetThroughDosThenPowerCycled) {
  EmulatedMachine m{Setting(GetParam().profile, "1999-06-01T12:00:00")};
  Regs date;
  date.cx = 2000;
  date.setDh(3);
  date.setDl(15);
  ASSERT_EQ(m.Dos(dos::kSetDate, date).al(), dos::kAccepted);
  m.pc.PowerCycle(10s);
  const Shown shown = Show(m);
  EXPECT_EQ(shown.dos.substr(0, 10), GetParam().dos);
  EXPECT_EQ(shown.ports.substr(0, 10), GetParam().dos);
  EXPECT_EQ(shown.bios, GetParam().dos);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DateRetention,
                         ::testing::Values(RetentionCase{"at", "2000-03-15"},
                                           RetentionCase{"post-repair", "2000-03-15"},
                                           RetentionCase{"bios-repair", "2000-03-15"},
                                           RetentionCase{"year-range", "2094-03-15"},
                                           RetentionCase{"early-at", "1999-06-01"},
                                           RetentionCase{"chip-century", "2000-03-15"},
                                           RetentionCase{"counting", "2000-03-15"},
                                           RetentionCase{"y2k-ready", "2000-03-15"}),
                         [](const auto& info) {
                           std::string name{info.param.profile};
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// The chip's own rules over the time off.
struct ChipRuleCase {
  const char* name;
  uint8_t regA;
  uint8_t regB;
  bool clockStopped;
  std::chrono::nanoseconds off;
  std::string_view ports;  // after the power-on
};

void PrintTo(const ChipRuleCase& c, std::ostream* os) {
  *os << c.name;
}

class ChipOnItsBattery : public ::testing::TestWithParam<ChipRuleCase> {};

TEST_P(ChipOnItsBattery, CountsByTheChipsRules) {
  const ChipRuleCase& c = GetParam();
  EmulatedMachine m{"start=1999-12-31T23:59:00"};
  m.Write(rtc::kRegA, c.regA);
  m.Write(rtc::kRegB, c.regB);
  m.pc.setClockStopped(c.clockStopped);
  m.pc.PowerCycle(c.off);
  EXPECT_EQ(Show(m).ports, c.ports);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ChipOnItsBattery,
    ::testing::Values(ChipRuleCase{"Counts", rtc::kRegAPowerOn, rtc::kRegBPowerOn, false, 61s,
                                   "1900-01-01 00:00:01"},
                      ChipRuleCase{"ADayOff", rtc::kRegAPowerOn, rtc::kRegBPowerOn, false,
                                   24h + 60s, "1900-01-02 00:00:00"},
                      // Updates fall on the whole seconds after power-on; 0.4 s adds none.
                      ChipRuleCase{"PartOfASecond", rtc::kRegAPowerOn, rtc::kRegBPowerOn, false,
                                   400ms, "1999-12-31 23:59:00"},
                      ChipRuleCase{"SetHeld", rtc::kRegAPowerOn, rtc::kRegBPowerOn | rtc::kRegBSet,
                                   false, 3600s, "1999-12-31 23:59:00"},
                      ChipRuleCase{"DividerInReset", rtc::kRegADividerReset, rtc::kRegBPowerOn,
                                   false, 3600s, "1999-12-31 23:59:00"},
                      ChipRuleCase{"OscillatorStopped", rtc::kRegAPowerOn, rtc::kRegBPowerOn, true,
                                   3600s, "1999-12-31 23:59:00"},
                      // Ten years off: the chip's calendar leaps every fourth year.
                      ChipRuleCase{"TenYears", rtc::kRegAPowerOn, rtc::kRegBPowerOn, false,
                                   std::chrono::days{3653} + 60s, "1910-01-01 00:00:00"},
                      ChipRuleCase{"NegativeIsNone", rtc::kRegAPowerOn, rtc::kRegBPowerOn, false,
                                   -3600s, "1999-12-31 23:59:00"}),
    [](const auto& info) { return std::string{info.param.name}; });

// Two states of the chip alike but for the start-up's own bus cycles.
void ExpectSameChip(const RtcState& got, const RtcState& want) {
  EXPECT_EQ(got.ram, want.ram);
  EXPECT_NEAR(std::chrono::duration<double>(got.untilUpdate).count(),
              std::chrono::duration<double>(want.untilUpdate).count(), 1e-3);
  EXPECT_EQ(got.heldPosition, want.heldPosition);
  EXPECT_EQ(got.flags, want.flags);
  EXPECT_EQ(got.fallBackDone, want.fallBackDone);
  EXPECT_EQ(got.oscillatorStopped, want.oscillatorStopped);
}

// Over no time off, the chip's whole state comes through: its flags, the
// autumn change, a held divider's place in its second.
TEST(PowerCycle, KeepsTheChipsWholeState) {
  EmulatedMachine m{"start=1999-10-31T00:59:58"};
  m.Write(rtc::kRegB, rtc::kRegBPowerOn | rtc::kRegBDaylightSaving);
  m.Write(rtc::kSecondsAlarm, 0x30);
  m.At(1s + 5ms);  // UF raised by the first update
  const CmosState running = m.pc.Cmos();
  ASSERT_NE(running.rtc.flags & rtc::kRegCUpdateEnded, 0);
  m.pc.PowerCycle(0s);
  ExpectSameChip(m.pc.Cmos().rtc, running.rtc);

  m.At(1s + 300ms);
  m.Write(rtc::kRegA, 0x00);  // the chain stops 0.3 s into its second
  const CmosState held = m.pc.Cmos();
  // Counted from the update cycle's begin, which is 1984 us before its end.
  EXPECT_EQ(held.rtc.heldPosition, 300ms + RtcChip::kUpdateCycle);
  m.pc.PowerCycle(0s);
  ExpectSameChip(m.pc.Cmos().rtc, held.rtc);
}

// Daylight saving goes on with the power off, on the chip's own Sunday.
TEST(PowerCycle, DaylightSavingOnTheBattery) {
  for (const auto& [profile, hours] : {std::pair{"at", 0x02}, {"y2k-ready", 0x03}}) {
    // 1996-04-07 is the first Sunday of April; the last is the 28th.
    EmulatedMachine m{Setting(profile, "1996-04-07T01:59:50")};
    m.Write(rtc::kRegB, rtc::kRegBPowerOn | rtc::kRegBDaylightSaving);
    m.pc.PowerCycle(15s);
    EXPECT_EQ(m.pc.cmos(rtc::kHours), hours) << profile;
  }
}

TEST(PowerCycle, PhaseOfTheUpdatesCarriesOver) {
  EmulatedMachine m{"start=2001-05-05T10:00:00"};
  m.At(1700ms);  // updates at 1 s, 2 s, ...: the next is 0.3 s away
  m.pc.PowerCycle(250ms);
  EXPECT_EQ(m.pc.cmos(rtc::kSeconds), 0x01);
  // Machine time starts again at the source's 1.7 s.
  m.At(1700ms + 49ms);
  EXPECT_EQ(m.pc.cmos(rtc::kSeconds), 0x01);
  m.At(1700ms + 51ms);
  EXPECT_EQ(m.pc.cmos(rtc::kSeconds), 0x02);
}

TEST(PowerCycle, RebuildsRamFromTheRtc) {
  EmulatedMachine m{"start=2001-05-05T10:00:00,power=2,midnight=count"};
  m.At(3s);
  Regs stateRegs;
  stateRegs.ax = 0x5401;
  stateRegs.bx = 0x0100;  // set state 0
  m.Call(kMultiplexVector, stateRegs);
  Regs count;
  count.setAh(bios::kSetTickCount);
  m.Call(kBiosTimeVector, count);  // tick count 0: DOS now thinks it is midnight
  m.pc.PowerCycle(30min);
  EXPECT_LT(m.pc.sincePowerOn(), 1ms);  // the start-up's own bus cycles
  EXPECT_EQ(m.pc.powerState(), 2);
  EXPECT_EQ(Show(m).dos, "2001-05-05 10:30:03");
}

TEST(PowerCycle, ClockNotRunningAtBootGivesTheDosEpoch) {
  EmulatedMachine m{"start=1999-12-31T23:59:00,profile=y2k-ready"};
  m.pc.setClockStopped(true);
  m.pc.PowerCycle(120s);
  EXPECT_EQ(Show(m).dos.substr(0, 10), "1980-01-01");
  EXPECT_EQ(m.pc.cmos(rtc::kYear), 0x99);  // the POST leaves a stopped clock alone
}

// The repairing BIOS that repairs only at power-on still reports 19 to a
// program reading through 04h after a rollover with the power on; the later one
// repairs there too and keeps it.
// The BIOS that misreports returns 20 and writes nothing back; so does the
// standard fix, for century 19 with the year 00 or 01.
TEST(BiosDateRead, RepairAtReadOnlyOnTheLaterBios) {
  struct Case {
    const char* profile;
    uint8_t returned;
    uint8_t stored;
  };
  for (const Case& c :
       {Case{"post-repair", 0x19, 0x19}, Case{"bios-repair", 0x20, 0x20},
        Case{"misreport", 0x20, 0x19}, Case{"standard-fix", 0x20, 0x19}, Case{"at", 0x19, 0x19}}) {
    EmulatedMachine m{Setting(c.profile, "1999-12-31T23:59:59")};
    m.At(2s);
    EXPECT_EQ(m.Bios(bios::kReadRtcDate).ch(), c.returned) << c.profile;
    EXPECT_EQ(m.pc.cmos(rtc::kCentury), c.stored) << c.profile;
  }
}

// What each self test does to the RTC's date bytes at power-on, written
// through the ports beforehand.
struct SelfTestCase {
  const char* name;
  const char* settings;
  uint8_t century, year, month, day;  // written
  uint8_t centuryAfter, yearAfter, monthAfter, dayAfter;
};

void PrintTo(const SelfTestCase& c, std::ostream* os) {
  *os << c.name;
}

class SelfTest : public ::testing::TestWithParam<SelfTestCase> {};

TEST_P(SelfTest, ChangesOnlyWhatItsRuleSays) {
  const SelfTestCase& c = GetParam();
  EmulatedMachine m{c.settings};
  m.Write(rtc::kRegB, rtc::kRegBPowerOn | rtc::kRegBSet);
  m.Write(rtc::kCentury, c.century);
  m.Write(rtc::kYear, c.year);
  m.Write(rtc::kMonth, c.month);
  m.Write(rtc::kDayOfMonth, c.day);
  m.Write(rtc::kRegB, rtc::kRegBPowerOn);
  m.pc.PowerCycle(10s);
  EXPECT_EQ(m.pc.cmos(rtc::kCentury), c.centuryAfter);
  EXPECT_EQ(m.pc.cmos(rtc::kYear), c.yearAfter);
  EXPECT_EQ(m.pc.cmos(rtc::kMonth), c.monthAfter);
  EXPECT_EQ(m.pc.cmos(rtc::kDayOfMonth), c.dayAfter);
  EXPECT_EQ(m.pc.lastStartUp().afterSelfTest,
            (RtcDateBytes{c.centuryAfter, c.yearAfter, c.monthAfter, c.dayAfter}));
}

// 12:00 on the day written: the power cycle crosses no midnight.
INSTANTIATE_TEST_SUITE_P(
    Rules, SelfTest,
    ::testing::Values(
        // The year-range BIOS's table of smallest values: year 94, century 19, day and month 01.
        SelfTestCase{"YearRangeRaisesTheYearTo94", "profile=year-range,start=1999-06-15T12:00:00",
                     0x20, 0x00, 0x03, 0x15, 0x20, 0x94, 0x03, 0x15},
        SelfTestCase{"YearRangeRaises1993", "profile=year-range,start=1999-06-15T12:00:00", 0x19,
                     0x93, 0x06, 0x15, 0x19, 0x94, 0x06, 0x15},
        SelfTestCase{"YearRangeKeeps2099", "profile=year-range,start=1999-06-15T12:00:00", 0x20,
                     0x99, 0x06, 0x15, 0x20, 0x99, 0x06, 0x15},
        SelfTestCase{"YearRangeRaisesDayMonthAndCentury",
                     "profile=year-range,start=1999-06-15T12:00:00", 0x00, 0x96, 0x00, 0x00, 0x19,
                     0x96, 0x01, 0x01},
        SelfTestCase{"RevertSetsTheCenturyBackTo19",
                     "profile=revert-1900,start=1999-06-15T12:00:00", 0x20, 0x00, 0x03, 0x15, 0x19,
                     0x00, 0x03, 0x15},
        SelfTestCase{"RepairSetsCentury20ForALowYear",
                     "profile=post-repair,start=1999-06-15T12:00:00", 0x19, 0x01, 0x03, 0x15, 0x20,
                     0x01, 0x03, 0x15},
        // The table's one maximum: a century above 20 is lowered to it.
        SelfTestCase{"YearRangeLowersCentury21To20", "profile=year-range,start=1999-06-15T12:00:00",
                     0x21, 0x00, 0x03, 0x01, 0x20, 0x94, 0x03, 0x01},
        // The standard fix acts on 19 with the year 00 or 01, and on nothing else.
        SelfTestCase{"StandardFixSets20For01", "profile=standard-fix,start=1999-06-15T12:00:00",
                     0x19, 0x01, 0x03, 0x15, 0x20, 0x01, 0x03, 0x15},
        SelfTestCase{"StandardFixLeaves02", "profile=standard-fix,start=1999-06-15T12:00:00", 0x19,
                     0x02, 0x03, 0x15, 0x19, 0x02, 0x03, 0x15},
        SelfTestCase{"StandardFixLeaves21", "profile=standard-fix,start=1999-06-15T12:00:00", 0x21,
                     0x00, 0x03, 0x01, 0x21, 0x00, 0x03, 0x01},
        // Any century but 20 for a low year: 2100 comes back as 2000.
        SelfTestCase{"RepairTakes21For20", "profile=post-repair,start=1999-06-15T12:00:00", 0x21,
                     0x00, 0x03, 0x01, 0x20, 0x00, 0x03, 0x01},
        SelfTestCase{"RepairLeavesAHighYear", "profile=post-repair,start=1999-06-15T12:00:00", 0x19,
                     0x93, 0x03, 0x15, 0x19, 0x93, 0x03, 0x15}),
    [](const auto& info) { return std::string{info.param.name}; });

// The machines that keep the century at 37h: the BIOS reads and writes it
// there; 32h-33h hold a CRC of the configuration bytes that the setup writes
// (and the new machine's first power-on), and the self test checks it at every
// power-on: a mismatch is error 162, the CRC and the date left as they are.
TEST(CenturyAt37h, TheSetupWritesTheCrcAndThePowerOnReportsAMismatchAs162) {
  EmulatedMachine m{"profile=century-37h,start=1999-06-15T12:00:00"};
  EXPECT_EQ(m.pc.cmos(rtc::kCenturyAt37h), 0x19);
  EXPECT_EQ(m.pc.lastStartUp().postError, 0);
  const uint8_t high = m.pc.cmos(rtc::kConfigChecksumHigh);
  const uint8_t low = m.pc.cmos(rtc::kConfigChecksumLow);
  m.Write(0x10, 0x40);
  m.pc.PowerCycle(10s);
  EXPECT_EQ(m.pc.lastStartUp().postError, BiosTimeServices::kPostErrorConfigCrc);
  EXPECT_EQ(m.pc.cmos(rtc::kConfigChecksumHigh), high);  // reported, not rewritten
  EXPECT_EQ(m.pc.cmos(rtc::kConfigChecksumLow), low);
  EXPECT_EQ(m.pc.lastStartUp().afterSelfTest, m.pc.lastStartUp().beforeSelfTest);
  EXPECT_EQ(Show(m).dos.substr(0, 10), "1999-06-15");

  // A CRC, not a sum: the same bytes in other places do not match.
  m.pc.SaveConfiguration();
  m.pc.PowerCycle(10s);
  EXPECT_EQ(m.pc.lastStartUp().postError, 0);
  m.Write(0x10, 0x00);
  m.Write(0x11, 0x40);
  m.pc.PowerCycle(10s);
  EXPECT_EQ(m.pc.lastStartUp().postError, BiosTimeServices::kPostErrorConfigCrc);

  // A program writing a century into 32h damages it.
  m.pc.SaveConfiguration();
  m.Write(rtc::kCentury, 0x20);
  m.pc.PowerCycle(10s);
  EXPECT_EQ(m.pc.lastStartUp().postError, BiosTimeServices::kPostErrorConfigCrc);

  EXPECT_EQ(m.Bios(bios::kReadRtcDate).ch(), 0x19);
  m.pc.SaveConfiguration();
  Regs date;
  date.setCh(0x20);
  date.setCl(0x00);
  date.setDh(0x01);
  date.setDl(0x01);
  m.Bios(bios::kSetRtcDate, date);
  EXPECT_EQ(m.pc.cmos(rtc::kCenturyAt37h), 0x20);
  m.pc.PowerCycle(10s);
  EXPECT_EQ(m.pc.lastStartUp().postError, 0);  // the century at 37h is no configuration byte
}

// Every other machine checks no CRC.
TEST(CenturyAt37h, NoOtherProfileReportsAnError) {
  for (const MachineProfile& profile : kMachineProfiles) {
    if (profile.traits.century == CenturyMode::kRam37h) continue;
    EmulatedMachine m{Setting(profile.name, "1999-06-15T12:00:00")};
    m.Write(0x10, 0x40);
    m.pc.PowerCycle(10s);
    EXPECT_EQ(m.pc.lastStartUp().postError, 0) << profile.name;
  }
}

// The DOS that hooks INT 1Ah 04h returns 1900-1979 as 20xx to every program,
// writes nothing, and leaves 1980 and the 2000s alone.
TEST(DosHook, EveryProgramsBiosReadGets20xxAndThePortsKeep19) {
  struct Case {
    const char* start;
    uint8_t returned;
  };
  for (const Case& c : {Case{"1999-12-31T23:59:59", 0x20}, Case{"1979-06-15T12:00:00", 0x20},
                        Case{"1980-01-01T12:00:00", 0x19}, Case{"2001-06-15T12:00:00", 0x20}}) {
    EmulatedMachine m{Setting("dos-repair", c.start)};
    m.At(2s);
    const uint8_t stored = m.pc.cmos(rtc::kCentury);
    EXPECT_EQ(m.Bios(bios::kReadRtcDate).ch(), c.returned) << c.start;
    EXPECT_EQ(m.pc.cmos(rtc::kCentury), stored) << c.start;
  }
}

// A later operating system repairs a date in 1900 at boot, and only that.
TEST(OsBootRepair, OnlyExactly1900GetsCentury20) {
  struct Case {
    const char* start;
    std::string_view dos;
    uint8_t century;
  };
  for (const Case& c : {Case{"1900-03-15T12:00:00", "2000-03-15", 0x20},
                        Case{"1901-03-15T12:00:00", "1980-01-04", 0x19},
                        Case{"1993-03-15T12:00:00", "1993-03-15", 0x19}}) {
    EmulatedMachine m{Setting("os-repair", c.start)};
    EXPECT_EQ(Show(m).dos.substr(0, 10), c.dos) << c.start;
    EXPECT_EQ(m.pc.cmos(rtc::kCentury), c.century) << c.start;
  }
}

// The program's start from a file and the in-process power cycle are one path.
TEST(PowerCycle, SameAsAStartFromTheSavedCmos) {
  for (const MachineProfile& profile : kMachineProfiles) {
    EmulatedMachine cycled{Setting(profile.name, "1999-12-31T23:59:30")};
    cycled.At(1500ms);
    const CmosState saved = cycled.pc.Cmos();
    cycled.pc.PowerCycle(45s);

    VirtualTimeSource time;
    const EmulatedPc started{time, MachineConfig{}, saved, 45s};
    EXPECT_EQ(started.traits(), profile.traits) << profile.name;
    EXPECT_EQ(started.Cmos(), cycled.pc.Cmos()) << profile.name;
    EXPECT_EQ(started.dosDate(), cycled.pc.dosDate()) << profile.name;
    EXPECT_EQ(started.tickCount(), cycled.pc.tickCount()) << profile.name;
  }
}

TEST(PowerCycle, SettingsOverTheSavedMachine) {
  EmulatedMachine saved{"profile=counting,start=1999-12-31T23:59:30"};
  VirtualTimeSource time;
  const EmulatedPc keysOnly{time, Settings("post=repair"), saved.pc.Cmos(), 60s};
  MachineTraits want = FindMachineProfile("counting")->traits;
  want.post = PostRule::kRepairCentury;
  EXPECT_EQ(keysOnly.traits(), want);
  EXPECT_EQ(keysOnly.cmos(rtc::kCentury), 0x20);

  // A start is set as in the BIOS's setup program.
  const EmulatedPc setUp{time, Settings("start=2010-10-10T10:10:10"), saved.pc.Cmos(), 60s};
  EXPECT_EQ(setUp.traits(), FindMachineProfile("counting")->traits);
  EXPECT_EQ(setUp.cmos(rtc::kYear), 0x10);
  EXPECT_EQ(setUp.cmos(rtc::kSeconds), 0x10);
}

}  // namespace
}  // namespace kronvel::testing
