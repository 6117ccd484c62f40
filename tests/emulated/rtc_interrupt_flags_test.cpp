// SPDX-License-Identifier: MIT
// Register C as a program polls it: the update-ended, alarm and periodic flags,
// IRQF and the IRQ8 line, read-and-clear, and SET clearing UIE.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "emulated_machine.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr uint8_t kNoPeriodic = rtc::kRegADivider32kHz;  // RS3-RS0 = 0000

bool Has(uint8_t regC, uint8_t flag) {
  return (regC & flag) != 0;
}

TEST(UpdateEndedFlag, RisesOnceASecondAndReadingRegisterCClearsIt) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.Write(rtc::kRegA, kNoPeriodic);
  m.At(900ms);
  EXPECT_EQ(m.Read(rtc::kRegC), 0x00) << "no update has ended yet";
  m.At(1s + 10us);
  EXPECT_EQ(m.Read(rtc::kRegC), rtc::kRegCUpdateEnded);
  EXPECT_EQ(m.Read(rtc::kRegC), 0x00) << "the read cleared it";
  m.At(1s + 900ms);
  EXPECT_EQ(m.Read(rtc::kRegC), 0x00);
  m.At(2s + 10us);
  EXPECT_EQ(m.Read(rtc::kRegC), rtc::kRegCUpdateEnded);
  // Many updates unread leave one flag, which a bare data-port read of the
  // selected register C takes as well.
  m.At(10s);
  m.pc.out(kRtcIndexPort, rtc::kRegC);
  EXPECT_EQ(m.pc.in(kRtcDataPort), rtc::kRegCUpdateEnded);
  EXPECT_EQ(m.pc.in(kRtcDataPort), 0x00);
}

TEST(UpdateEndedFlag, AppearsWhenTheRegistersShowTheNewSecond) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.Write(rtc::kRegA, kNoPeriodic);
  m.At(1s - 10us);
  EXPECT_FALSE(Has(m.pc.cmos(rtc::kRegC), rtc::kRegCUpdateEnded));
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x30);
  m.At(1s);
  EXPECT_TRUE(Has(m.pc.cmos(rtc::kRegC), rtc::kRegCUpdateEnded));
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x31);
}

// "Flags are set whatever the enables say", but not while the clock does not
// count: SET and a stopped divider hold UF and AF; only the divider stops PF.
struct StoppedCase {
  const char* name;
  uint8_t regA;
  uint8_t regB;
  uint8_t flags;  // register C after three seconds
};

void PrintTo(const StoppedCase& c, std::ostream* os) {
  *os << c.name;
}

class FlagsWhileStopped : public ::testing::TestWithParam<StoppedCase> {};

TEST_P(FlagsWhileStopped, RiseOnlyWhereTheirSourceRuns) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.Write(rtc::kHoursAlarm, 0xFF);  // an alarm every second
  m.Write(rtc::kMinutesAlarm, 0xFF);
  m.Write(rtc::kSecondsAlarm, 0xFF);
  m.Write(rtc::kRegB, GetParam().regB);
  m.Write(rtc::kRegA, GetParam().regA);
  m.Read(rtc::kRegC);
  m.At(3s + 500ms);
  EXPECT_EQ(m.Read(rtc::kRegC), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, FlagsWhileStopped,
    ::testing::Values(StoppedCase{"Counting", rtc::kRegAPowerOn, rtc::kRegBPowerOn,
                                  rtc::kRegCUpdateEnded | rtc::kRegCAlarm | rtc::kRegCPeriodic},
                      StoppedCase{"SetHeld", rtc::kRegAPowerOn, rtc::kRegBPowerOn | rtc::kRegBSet,
                                  rtc::kRegCPeriodic},
                      StoppedCase{"DividerInReset", rtc::kRegADividerReset | 0x06,
                                  rtc::kRegBPowerOn, 0x00},
                      StoppedCase{"OscillatorOff", 0x06, rtc::kRegBPowerOn, 0x00}),
    [](const auto& info) { return std::string{info.param.name}; });

struct AlarmCase {
  const char* name;
  uint8_t hours, minutes, seconds;  // the alarm bytes
  nanoseconds firstMatch;           // the end of the first update that matches; 0: none
};

void PrintTo(const AlarmCase& c, std::ostream* os) {
  *os << c.name;
}

class AlarmFlag : public ::testing::TestWithParam<AlarmCase> {};

// "AF indicates that the current time has matched the alarm time"; the clock
// starts at 10:20:30 and each update ends on a whole second.
TEST_P(AlarmFlag, RisesAtTheFirstUpdateThatMatches) {
  const AlarmCase& c = GetParam();
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.Write(rtc::kRegA, kNoPeriodic);
  m.Write(rtc::kHoursAlarm, c.hours);
  m.Write(rtc::kMinutesAlarm, c.minutes);
  m.Write(rtc::kSecondsAlarm, c.seconds);
  if (c.firstMatch == nanoseconds{0}) {
    m.At(std::chrono::days{1} + 1s);
    EXPECT_FALSE(Has(m.Read(rtc::kRegC), rtc::kRegCAlarm));
    return;
  }
  m.At(c.firstMatch - 10us);
  EXPECT_FALSE(Has(m.Read(rtc::kRegC), rtc::kRegCAlarm));
  m.At(c.firstMatch + 10us);
  EXPECT_TRUE(Has(m.Read(rtc::kRegC), rtc::kRegCAlarm));
  EXPECT_FALSE(Has(m.Read(rtc::kRegC), rtc::kRegCAlarm)) << "cleared by the read";
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, AlarmFlag,
    ::testing::Values(AlarmCase{"ExactTime", 0x10, 0x20, 0x35, 5s},
                      AlarmCase{"AnySecondOfMinute21", 0x10, 0x21, 0xFF, 30s},
                      AlarmCase{"AnyHourAt40Seconds", 0xC0, 0x20, 0x40, 10s},
                      AlarmCase{"EverySecond", 0xFF, 0xC0, 0xD5, 1s},
                      AlarmCase{"EarlierTimeNextDay", 0x03, 0x00, 0x00, 16h + 39min + 30s},
                      AlarmCase{"ABytePastItsRangeNeverMatches", 0x10, 0x20, 0x60, 0s},
                      AlarmCase{"ABinaryByteInBcdModeNeverMatches", 10, 20, 35, 0s}),
    [](const auto& info) { return std::string{info.param.name}; });

// A day skipped in one step still passes the alarm's time.
TEST(AlarmFlag, RisesWhenALongSkipPassesTheAlarmTime) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.Write(rtc::kHoursAlarm, 0x03);
  m.Write(rtc::kMinutesAlarm, 0x00);
  m.Write(rtc::kSecondsAlarm, 0x00);
  m.Read(rtc::kRegC);
  m.At(std::chrono::days{3});
  EXPECT_TRUE(Has(m.Read(rtc::kRegC), rtc::kRegCAlarm));
}

TEST(AlarmFlag, ComparesTheTwelveHourFormWithItsPmBit) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.At(500ms);
  m.Write(rtc::kRegB, rtc::kRegBSet);  // BCD, 12-hour form
  m.Write(rtc::kHours, rtc::kHourPm | 0x11);
  m.Write(rtc::kMinutes, 0x59);
  m.Write(rtc::kSeconds, 0x58);
  m.Write(rtc::kHoursAlarm, 0x12);  // 12 AM: midnight
  m.Write(rtc::kMinutesAlarm, 0x00);
  m.Write(rtc::kSecondsAlarm, 0x00);
  m.Write(rtc::kRegB, 0);
  m.Read(rtc::kRegC);
  m.At(1s + 10us);
  EXPECT_FALSE(Has(m.Read(rtc::kRegC), rtc::kRegCAlarm));
  m.At(2s + 10us);
  EXPECT_EQ(m.Read(rtc::kHours), 0x12);
  EXPECT_TRUE(Has(m.Read(rtc::kRegC), rtc::kRegCAlarm));
}

struct PeriodicCase {
  const char* name;
  uint8_t rate;  // RS3-RS0
  nanoseconds pollEvery;
  nanoseconds span;
  int edges;  // PF seen by the polls, give or take one at the ends
};

void PrintTo(const PeriodicCase& c, std::ostream* os) {
  *os << c.name;
}

class PeriodicFlag : public ::testing::TestWithParam<PeriodicCase> {};

// A poll faster than the rate sees PF once at each edge of the selected tap.
TEST_P(PeriodicFlag, RisesAtTheRateThatRegisterASelects) {
  const PeriodicCase& c = GetParam();
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.At(100ms);
  m.Write(rtc::kRegA, static_cast<uint8_t>(rtc::kRegADivider32kHz | c.rate));
  m.Read(rtc::kRegC);
  int seen = 0;
  for (nanoseconds t = 100ms + c.pollEvery; t <= 100ms + c.span; t += c.pollEvery) {
    m.At(t);
    seen += Has(m.Read(rtc::kRegC), rtc::kRegCPeriodic) ? 1 : 0;
  }
  EXPECT_NEAR(seen, c.edges, 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, PeriodicFlag,
                         ::testing::Values(PeriodicCase{"None", 0x0, 1ms, 2s, 0},
                                           PeriodicCase{"Rate0001Is256Hz", 0x1, 1ms, 1s, 256},
                                           PeriodicCase{"Rate0010Is128Hz", 0x2, 1ms, 1s, 128},
                                           PeriodicCase{"Rate0011Is8192Hz", 0x3, 50us, 100ms, 819},
                                           PeriodicCase{"Rate0110Is1024Hz", 0x6, 200us, 1s, 1024},
                                           PeriodicCase{"Rate1111Is2Hz", 0xF, 10ms, 3s, 6}),
                         [](const auto& info) { return std::string{info.param.name}; });

struct RequestCase {
  const char* name;
  uint8_t rate;     // RS3-RS0
  uint8_t enables;  // register B's PIE, AIE, UIE
  bool alarmEverySecond;
  uint8_t flags;  // register C's PF, AF, UF after two seconds
  bool request;   // IRQF and the IRQ8 line
};

void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << c.name;
}

class InterruptRequest : public ::testing::TestWithParam<RequestCase> {};

// "IRQF = PF x PIE + AF x AIE + UF x UIE"; the flags themselves rise whatever
// the enables say.
TEST_P(InterruptRequest, FollowsTheFlagsWhoseEnableIsOn) {
  const RequestCase& c = GetParam();
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.Write(rtc::kRegA, static_cast<uint8_t>(rtc::kRegADivider32kHz | c.rate));
  m.Write(rtc::kHoursAlarm, c.alarmEverySecond ? 0xFF : 0x23);
  m.Write(rtc::kMinutesAlarm, c.alarmEverySecond ? 0xFF : 0x00);
  m.Write(rtc::kSecondsAlarm, c.alarmEverySecond ? 0xFF : 0x00);
  m.Write(rtc::kRegB, static_cast<uint8_t>(rtc::kRegBPowerOn | c.enables));
  m.At(2s + 500ms);
  EXPECT_EQ(m.pc.rtcInterruptRequested(), c.request);
  const uint8_t regC = m.Read(rtc::kRegC);
  EXPECT_EQ(regC & rtc::kRegCFlags, c.flags);
  EXPECT_EQ(Has(regC, rtc::kRegCInterruptRequest), c.request);
  EXPECT_FALSE(m.pc.rtcInterruptRequested()) << "reading C clears the request with the flags";
}

INSTANTIATE_TEST_SUITE_P(
    Enables, InterruptRequest,
    ::testing::Values(RequestCase{"NoEnables", 0x6, 0, true,
                                  rtc::kRegCPeriodic | rtc::kRegCAlarm | rtc::kRegCUpdateEnded,
                                  false},
                      RequestCase{"UpdateEnded", 0x0, rtc::kRegBUpdateEndedInterrupt, false,
                                  rtc::kRegCUpdateEnded, true},
                      RequestCase{"AlarmMatched", 0x0, rtc::kRegBAlarmInterrupt, true,
                                  rtc::kRegCAlarm | rtc::kRegCUpdateEnded, true},
                      RequestCase{"AlarmNotMatched", 0x0, rtc::kRegBAlarmInterrupt, false,
                                  rtc::kRegCUpdateEnded, false},
                      RequestCase{"Periodic", 0x6, rtc::kRegBPeriodicInterrupt, false,
                                  rtc::kRegCPeriodic | rtc::kRegCUpdateEnded, true},
                      RequestCase{"PeriodicEnabledWithNoRate", 0x0, rtc::kRegBPeriodicInterrupt,
                                  false, rtc::kRegCUpdateEnded, false}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(InterruptRequest, AnEnableSetAfterTheFlagRaisesTheLineAtOnce) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.Write(rtc::kRegA, kNoPeriodic);
  m.At(1s + 500ms);
  EXPECT_FALSE(m.pc.rtcInterruptRequested());
  m.Write(rtc::kRegB, rtc::kRegBPowerOn | rtc::kRegBUpdateEndedInterrupt);
  EXPECT_TRUE(m.pc.rtcInterruptRequested());
  m.Write(rtc::kRegB, rtc::kRegBPowerOn);
  EXPECT_FALSE(m.pc.rtcInterruptRequested());
}

// "The SET bit going high clears UIE": 92h written reads back 82h; the other
// enables stay.
TEST(RegisterB, SettingSetClearsTheUpdateEndedEnable) {
  EmulatedMachine m{"start=2001-06-15T10:20:30"};
  m.Write(rtc::kRegB, rtc::kRegBSet | rtc::kRegBUpdateEndedInterrupt | rtc::kRegB24Hour);
  EXPECT_EQ(m.Read(rtc::kRegB), rtc::kRegBSet | rtc::kRegB24Hour);
  m.Write(rtc::kRegB, rtc::kRegBSet | rtc::kRegBInterruptEnables | rtc::kRegB24Hour);
  EXPECT_EQ(m.Read(rtc::kRegB), rtc::kRegBSet | rtc::kRegBPeriodicInterrupt |
                                    rtc::kRegBAlarmInterrupt | rtc::kRegB24Hour);
  m.Write(rtc::kRegB, rtc::kRegBUpdateEndedInterrupt | rtc::kRegB24Hour);
  EXPECT_EQ(m.Read(rtc::kRegB), rtc::kRegBUpdateEndedInterrupt | rtc::kRegB24Hour)
      << "without SET it is kept";
}

}  // namespace
}  // namespace kronvel::testing
