// SPDX-License-Identifier: MIT
// Interrupt 1Ah: the tick count and its midnight report, and the RTC functions.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "emulated_machine.h"
#include "pc/services.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

// Interrupt 1Ah passes the 32-bit count in two halves, the high word in CX. A count of 1572858 is
// 17FFFAh: CX=0017h, DX=FFFAh.
uint32_t Count(const Regs& r) {
  return (static_cast<uint32_t>(r.cx) << 16) | r.dx;
}

// The inverse of Count, for calls that set the count; the other registers keep their defaults.
Regs CountRegs(uint32_t count) {
  Regs r;
  r.cx = static_cast<uint16_t>(count >> 16);
  r.dx = static_cast<uint16_t>(count & 0xFFFF);
  return r;
}

struct TickCase {
  const char* name;
  const char* settings;
  // Machine time since power-on, not since midnight: the count expected is the power-on count plus
  // the ticks in this time.
  std::chrono::nanoseconds at;
  uint32_t count;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure,
// in place of the struct's raw bytes.
void PrintTo(const TickCase& c, std::ostream* os) {
  *os << c.name;
}

// The cases run as suite Times/TickCount, so the plain TEST(TickCount, ...) tests below, which do
// not use this fixture, form a separate suite.
class TickCount : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickCount, CountsTimerTicksSinceMidnight) {
  EmulatedMachine m{GetParam().settings};
  // At takes a time counted from power-on, not a step: in the tests below, At(5s) followed by
  // At(15s) ends at 15 s, not 20.
  m.At(GetParam().at);
  EXPECT_EQ(Count(m.Bios(bios::kReadTickCount)), GetParam().count);
}

// 1193182/65536 ticks a second; at power-on the BIOS sets the count from the
// RTC's time of day, the day's 1800B0h ticks spread over its 24 hours.
INSTANTIATE_TEST_SUITE_P(
    Times, TickCount,
    ::testing::Values(TickCase{"AtMidnight", "start=2000-01-01T00:00:00", 0s, 0},
                      TickCase{"OneSecond", "start=2000-01-01T00:00:00", 1s, 18},
                      TickCase{"TenSeconds", "start=2000-01-01T00:00:00", 10s, 182},
                      TickCase{"OneHour", "start=2000-01-01T00:00:00", 1h, 65543},
                      TickCase{"PowerOnAtNoon", "start=2000-01-01T12:00:00", 0s, 786520},
                      TickCase{"PowerOnBeforeMidnight", "start=2000-01-01T23:59:50", 0s, 1572858},
                      TickCase{"PowerOnWithAStoppedClock",
                               "start=2000-01-01T12:00:00,clock=stopped", 0s, 0}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(TickCount, WrapsAtADayAndReportsMidnightOnce) {
  EmulatedMachine m{"start=1999-12-31T23:59:50"};
  m.At(5s);
  const Regs before = m.Bios(bios::kReadTickCount);
  EXPECT_EQ(before.al(), 0);
  // 5 s at 18.2065 ticks a second is 91.03, so 91 whole ticks on top of the power-on count. That
  // count is 1573040 less 182.06, or 1572857.94, taken as 1572858.
  EXPECT_EQ(Count(before), 1572858u + 91u);
  m.At(15s);
  const Regs after = m.Bios(bios::kReadTickCount);
  EXPECT_EQ(after.al(), 1);
  // 273 ticks in 15 s pass the day's 1573040: 1572858 + 273 - 1573040 leaves 91.
  EXPECT_EQ(Count(after), 1572858u + 273u - bios::kTicksPerDay);
  // The read above took the report, so a second read at the same moment finds AL 0.
  EXPECT_EQ(m.Bios(bios::kReadTickCount).al(), 0);
}

struct MidnightCase {
  const char* name;
  const char* settings;
  std::chrono::nanoseconds after;
  // What AL holds on the first read: 0 or 1 when the BIOS keeps a flag, the number of midnights
  // when it keeps a count.
  uint8_t report;
};

void PrintTo(const MidnightCase& c, std::ostream* os) {
  *os << c.name;
}

class MidnightReport : public ::testing::TestWithParam<MidnightCase> {};

TEST_P(MidnightReport, ReportsInAl) {
  EmulatedMachine m{GetParam().settings};
  m.At(GetParam().after);
  // Looked at before the first read, because that read takes the report and leaves nothing
  // pending.
  EXPECT_EQ(m.pc.unreportedMidnights() > 0, GetParam().report > 0);
  EXPECT_EQ(m.Bios(bios::kReadTickCount).al(), GetParam().report);
  EXPECT_EQ(m.Bios(bios::kReadTickCount).al(), 0);
}

// Power-on is 182 ticks short of midnight. After 9 s, 163 ticks have passed and AL is 0; after 11
// s, 200 have. Two days and 11 s hold three midnights, which a flag shows as 1 and a count as 3.
// Over 300 days the count must stop at FFh: wrapping in a byte would show 300 as 44.
INSTANTIATE_TEST_SUITE_P(
    Settings, MidnightReport,
    ::testing::Values(
        MidnightCase{"FlagBeforeMidnight", "start=1999-12-31T23:59:50", 9s, 0},
        MidnightCase{"FlagAfterOneMidnight", "start=1999-12-31T23:59:50", 11s, 1},
        MidnightCase{"FlagAfterThreeMidnights", "start=1999-12-31T23:59:50",
                     std::chrono::days{2} + 11s, 1},
        MidnightCase{"CountAfterOneMidnight", "start=1999-12-31T23:59:50,midnight=count", 11s, 1},
        MidnightCase{"CountAfterThreeMidnights", "start=1999-12-31T23:59:50,midnight=count",
                     std::chrono::days{2} + 11s, 3},
        MidnightCase{"CountStopsAtFF", "start=1999-12-31T23:59:50,midnight=count",
                     std::chrono::days{300}, 0xFF}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(TickCount, SettingTheCountClearsTheReportAndCountsOnFromIt) {
  EmulatedMachine m{"start=1999-12-31T23:59:50"};
  m.At(11s);
  // At 11 s a midnight is pending and has not been read, so the AL of 0 below can only be the
  // set's doing.
  m.Bios(bios::kSetTickCount, CountRegs(0x1234));
  const Regs read = m.Bios(bios::kReadTickCount);
  EXPECT_EQ(read.al(), 0);
  EXPECT_EQ(Count(read), 0x1234u);
  m.At(21s);
  // Ten seconds after the set, not 21: 200 ticks had passed at 11 s and 382 at 21 s, a difference
  // of 182.
  EXPECT_EQ(Count(m.Bios(bios::kReadTickCount)), 0x1234u + 182u);
}

TEST(TickCount, ReportsTheFirstMidnightAfterASetWhateverWasTakenBefore) {
  EmulatedMachine m{"start=1999-12-31T23:59:50"};
  m.At(11s);
  EXPECT_EQ(m.Bios(bios::kReadTickCount).al(), 1);
  // 18 ticks short of a day. By 13 s another 36 ticks have passed, so the count has wrapped again
  // and a new midnight is due, though the earlier one was already taken.
  m.Bios(bios::kSetTickCount, CountRegs(bios::kTicksPerDay - 18));
  m.At(13s);
  EXPECT_EQ(m.Bios(bios::kReadTickCount).al(), 1);
}

// A count set at a day or beyond reads back as set until the next tick, which
// returns it to 0 with a midnight.
struct DayCountCase {
  const char* name;
  uint32_t set;
};

void PrintTo(const DayCountCase& c, std::ostream* os) {
  *os << c.name;
}

class CountSetAtADay : public ::testing::TestWithParam<DayCountCase> {};

// The largest count is the hard one: adding 1 to FFFFFFFFh wraps to 0 in 32 bits, so comparing
// with a day only after adding would lose the midnight that AL must report here.
TEST_P(CountSetAtADay, ReadsBackAsSetAndReturnsToZeroAtTheNextTick) {
  EmulatedMachine m{"start=1999-12-31T12:00:00"};
  m.At(100ms);
  m.Bios(bios::kSetTickCount, CountRegs(GetParam().set));
  EXPECT_EQ(Count(m.Bios(bios::kReadTickCount)), GetParam().set);
  m.At(200ms);  // one timer tick later (54.9 ms a tick)
  const Regs read = m.Bios(bios::kReadTickCount);
  // Ticks fall every 54.9 ms from power-on. The one near 110 ms returns the count to 0 and the one
  // near 165 ms makes it 1.
  EXPECT_EQ(Count(read), 1u);
  EXPECT_EQ(read.al(), 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountSetAtADay,
                         ::testing::Values(DayCountCase{"ExactlyADay", bios::kTicksPerDay},
                                           DayCountCase{"BeyondADay", bios::kTicksPerDay + 5},
                                           DayCountCase{"Largest", 0xFFFFFFFF}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(RtcFunctions, ReadTheClockInPackedBcdWithTheCenturyByte) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  // Half a second in, well away from the update at the end of the second, so the reads need not
  // wait and the seconds are still 30.
  m.At(500ms);
  const Regs time = m.Bios(bios::kReadRtcTime);
  EXPECT_FALSE(time.carry);
  // Packed BCD, two decimal digits to a byte: CH=23h is 23 hours and CL=59h is 59 minutes, so the
  // hex digits read as the time itself. DH holds the seconds.
  EXPECT_EQ(time.cx, 0x2359);
  EXPECT_EQ(time.dx, 0x3000);  // DL 0: standard time
  const Regs date = m.Bios(bios::kReadRtcDate);
  EXPECT_FALSE(date.carry);
  EXPECT_EQ(date.cx, 0x1999);
  EXPECT_EQ(date.dx, 0x1231);
}

TEST(RtcFunctions, SetTheClockSeenThroughThePorts) {
  EmulatedMachine m{"start=1999-06-15T10:20:30"};
  m.At(500ms);
  Regs time = CountRegs(0);
  time.cx = 0x2359;
  time.dx = 0x5000;
  EXPECT_FALSE(m.Bios(bios::kSetRtcTime, time).carry);
  Regs date;
  date.cx = 0x2004;
  // 28 February of a leap year, ten seconds before midnight by the time set above, so the
  // roll-over must give the 29th and not 1 March.
  date.dx = 0x0228;
  EXPECT_FALSE(m.Bios(bios::kSetRtcDate, date).carry);
  EXPECT_EQ(m.Read(rtc::kHours), 0x23);
  EXPECT_EQ(m.Read(rtc::kMinutes), 0x59);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x50);
  EXPECT_EQ(m.Read(rtc::kDayOfMonth), 0x28);
  EXPECT_EQ(m.Read(rtc::kMonth), 0x02);
  EXPECT_EQ(m.Read(rtc::kYear), 0x04);
  EXPECT_EQ(m.Read(rtc::kCentury), 0x20);
  // SET holds the clock's updates while the bytes are written. Left on, it would keep the clock
  // from ever reaching the 29th below.
  EXPECT_EQ(m.Read(rtc::kRegB) & rtc::kRegBSet, 0);
  m.At(10s + 500ms);
  EXPECT_EQ(m.Bios(bios::kReadRtcDate).dx, 0x0229);
}

TEST(RtcFunctions, DaylightSavingOptionGoesToRegisterBAndBack) {
  EmulatedMachine m{"start=1999-06-15T10:20:30"};
  Regs time;
  time.cx = 0x1020;
  // DH=30h is the seconds and DL=01h asks for daylight saving time.
  time.dx = 0x3001;
  m.Bios(bios::kSetRtcTime, time);
  EXPECT_EQ(m.Read(rtc::kRegB), rtc::kRegBPowerOn | rtc::kRegBDaylightSaving);
  EXPECT_EQ(m.Bios(bios::kReadRtcTime).dl(), 1);
}

struct NotRunningCase {
  const char* name;
  const char* settings;
  uint8_t regA;  // written before the call, 0 for none
  uint8_t regB;  // likewise
  bool carry;
};

void PrintTo(const NotRunningCase& c, std::ostream* os) {
  *os << c.name;
}

// A clock that does not run: the read functions set carry and return nothing.
class ClockNotRunning : public ::testing::TestWithParam<NotRunningCase> {};

TEST_P(ClockNotRunning, SetsCarryOnTheReadFunctions) {
  EmulatedMachine m{GetParam().settings};
  m.At(500ms);
  // Written after power-on and just before the calls, so the clock starts well and is then halted
  // as a program could halt it.
  if (GetParam().regA) m.Write(rtc::kRegA, GetParam().regA);
  if (GetParam().regB) m.Write(rtc::kRegB, GetParam().regB);
  for (const uint8_t function : {bios::kReadRtcTime, bios::kReadRtcDate}) {
    // Marker values no clock reading here would give: finding them unchanged shows that a failed
    // read leaves CX and DX alone.
    Regs untouched;
    untouched.cx = 0xAAAA;
    untouched.dx = 0x5555;
    const Regs r = m.Bios(function, untouched);
    EXPECT_EQ(r.carry, GetParam().carry) << int{function};
    if (GetParam().carry) {
      EXPECT_EQ(r.cx, 0xAAAA);
      EXPECT_EQ(r.dx, 0x5555);
    }
  }
}

// Four ways for the clock to stand still or seem to, beside one that runs. With the update flag
// stuck on, a BIOS that waited for it without limit would never return, so this case also shows
// that the wait ends.
INSTANTIATE_TEST_SUITE_P(
    Faults, ClockNotRunning,
    ::testing::Values(NotRunningCase{"Running", "start=1999-12-31T23:59:30", 0, 0, false},
                      NotRunningCase{"OscillatorStopped", "start=1999-12-31T23:59:30,clock=stopped",
                                     0, 0, true},
                      NotRunningCase{"UpdateFlagNeverClears",
                                     "start=1999-12-31T23:59:30,update-flag=stuck", 0, 0, true},
                      NotRunningCase{"SetBitLeftOn", "start=1999-12-31T23:59:30", 0,
                                     rtc::kRegBPowerOn | rtc::kRegBSet, true},
                      NotRunningCase{"DividerInReset", "start=1999-12-31T23:59:30",
                                     rtc::kRegADividerReset | 0x06, 0, true}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(RtcFunctions, WaitOutAnUpdateInProgress) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  // One millisecond before the second ends the chip is already updating. The BIOS waits, and
  // machine time moves on during the call, so the seconds read 31 and not 30.
  m.At(1s - 1ms);
  const Regs time = m.Bios(bios::kReadRtcTime);
  EXPECT_FALSE(time.carry);
  EXPECT_EQ(time.dh(), 0x31);  // read once the update had ended
}

TEST(RtcFunctions, SetFunctionsWriteAStoppedClockAndSetCarry) {
  EmulatedMachine m{"start=1999-12-31T23:59:30,clock=stopped"};
  Regs date;
  date.cx = 0x2000;
  date.dx = 0x0101;
  // Carry tells the caller that the clock is not running, not that nothing was written: the year
  // and century below have changed.
  EXPECT_TRUE(m.Bios(bios::kSetRtcDate, date).carry);
  EXPECT_EQ(m.Read(rtc::kYear), 0x00);
  EXPECT_EQ(m.Read(rtc::kCentury), 0x20);
}

// Arguments are packed BCD, as the BIOS takes them: 0x23 for 23 hours, not 23.
Regs AlarmRegs(uint8_t hours, uint8_t minutes, uint8_t seconds) {
  Regs r;
  r.setCh(hours);
  r.setCl(minutes);
  r.setDh(seconds);
  return r;
}

// Function 06h: the alarm bytes and AIE, so the chip raises AF and IRQF at the
// time, and nothing else happens (no interrupt controller, no INT 4Ah).
TEST(AlarmFunctions, SetAlarmEnablesTheAlarmInterruptAtTheTime) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(500ms);
  // 23:59:35 is five seconds after the power-on time, which places the alarm at 5 s of machine
  // time.
  const Regs set = m.Bios(bios::kSetAlarm, AlarmRegs(0x23, 0x59, 0x35));
  EXPECT_FALSE(set.carry);
  // AH still holds the function number and AL is 0, so AX reads 0600h.
  EXPECT_EQ(set.ax, bios::kSetAlarm << 8) << "AX as it was";
  EXPECT_EQ(m.Read(rtc::kHoursAlarm), 0x23);
  EXPECT_EQ(m.Read(rtc::kMinutesAlarm), 0x59);
  EXPECT_EQ(m.Read(rtc::kSecondsAlarm), 0x35);
  EXPECT_EQ(m.Read(rtc::kRegB), rtc::kRegBPowerOn | rtc::kRegBAlarmInterrupt);
  EXPECT_EQ(m.pc.selectedRtcIndex(), rtc::kRegB);
  // Reading register C clears its flags, so a request seen later must come from the alarm and not
  // from something left over.
  m.Read(rtc::kRegC);
  // Checked 10 microseconds either side of the fifth second, to show that the request comes with
  // the alarm's second and not before it.
  m.At(5s - 10us);
  EXPECT_FALSE(m.pc.rtcInterruptRequested());
  m.At(5s + 10us);
  EXPECT_TRUE(m.pc.rtcInterruptRequested());
  // This read clears the flags too, so it has to follow the check of the request.
  EXPECT_EQ(m.Read(rtc::kRegC) & (rtc::kRegCInterruptRequest | rtc::kRegCAlarm),
            rtc::kRegCInterruptRequest | rtc::kRegCAlarm);
}

TEST(AlarmFunctions, SetAlarmWithAnAlarmAlreadySetSetsCarryAndKeepsTheFirst) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(500ms);
  ASSERT_FALSE(m.Bios(bios::kSetAlarm, AlarmRegs(0x23, 0x59, 0x35)).carry);
  // Midday differs from the first alarm in both hours and seconds, so a refused call that wrote
  // any of either would show below.
  EXPECT_TRUE(m.Bios(bios::kSetAlarm, AlarmRegs(0x12, 0x00, 0x00)).carry);
  EXPECT_EQ(m.Read(rtc::kHoursAlarm), 0x23);
  EXPECT_EQ(m.Read(rtc::kSecondsAlarm), 0x35);
}

TEST(AlarmFunctions, ResetAlarmTurnsTheInterruptOffSoANewAlarmCanBeSet) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(500ms);
  m.Bios(bios::kSetAlarm, AlarmRegs(0x23, 0x59, 0x35));
  const Regs reset = m.Bios(bios::kResetAlarm);
  EXPECT_FALSE(reset.carry);
  EXPECT_EQ(m.Read(rtc::kRegB), rtc::kRegBPowerOn);
  EXPECT_EQ(m.pc.selectedRtcIndex(), rtc::kRegB);
  m.At(5s + 10us);
  EXPECT_FALSE(m.pc.rtcInterruptRequested()) << "AF rises, but AIE is off";
  // The chip sets AF on a match whether or not AIE is on; the request needs both. An alarm that
  // was reset can therefore still leave AF behind.
  EXPECT_NE(m.pc.cmos(rtc::kRegC) & rtc::kRegCAlarm, 0);
  // The same call would set carry if the first alarm were still enabled, as the test above shows.
  EXPECT_FALSE(m.Bios(bios::kSetAlarm, AlarmRegs(0x00, 0x00, 0x10)).carry);
  EXPECT_EQ(m.Read(rtc::kSecondsAlarm), 0x10);
}

// Like 03h and 05h, 06h writes a clock that does not run and sets carry.
TEST(AlarmFunctions, SetAlarmOnAStoppedClockWritesAndSetsCarry) {
  EmulatedMachine m{"start=1999-12-31T23:59:30,clock=stopped"};
  EXPECT_TRUE(m.Bios(bios::kSetAlarm, AlarmRegs(0x01, 0x02, 0x03)).carry);
  EXPECT_EQ(m.Read(rtc::kSecondsAlarm), 0x03);
  // AIE is on in spite of the carry, so a caller that takes carry to mean "no alarm set" would be
  // wrong here.
  EXPECT_NE(m.Read(rtc::kRegB) & rtc::kRegBAlarmInterrupt, 0);
}

}  // namespace
}  // namespace kronvel::testing
