// SPDX-License-Identifier: MIT
// The index and data ports: the latch that keeps the register selected last,
// the NMI bit, read-only registers, the CMOS RAM, and which register each
// firmware service leaves selected.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "emulated_machine.h"
#include "pc/services.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

// Half a minute before the year ends, so the year reads 99h only within the first 30 s. The bytes
// of century, year and seconds (19h, 99h, 30h) all differ, which shows at once when a read reaches
// the wrong one.
constexpr const char* kStart = "start=1999-12-31T23:59:30";

// indexByte goes to the index port whole, so one case can carry the NMI bit along with the
// register number. expected is what each data read must give.
struct LatchCase {
  const char* name;
  uint8_t indexByte;
  uint8_t expected;
};

void PrintTo(const LatchCase& c, std::ostream* os) {
  *os << c.name;
}

class DataPortLatch : public ::testing::TestWithParam<LatchCase> {};

TEST_P(DataPortLatch, KeepsReadingTheRegisterSelectedLast) {
  // A case must name a register that a read leaves unchanged. Register C would not do, because its
  // first read clears the flags that the second should see.
  EmulatedMachine m{kStart};
  m.At(500ms);
  m.pc.out(kRtcIndexPort, GetParam().indexByte);
  // The reads go straight to the data port, with no new selection between them, so a latch that
  // moved or reset after a read would fail on the second pass.
  for (int read = 0; read < 3; ++read) EXPECT_EQ(m.pc.in(kRtcDataPort), GetParam().expected);
  // With the NMI bit (80h) over register D (0Dh) the port gets 8Dh: the latch must hold 0Dh alone,
  // while the top bit shows up in nmiMasked().
  EXPECT_EQ(m.pc.selectedRtcIndex(), GetParam().indexByte & rtc::kIndexMask);
  EXPECT_EQ(m.pc.nmiMasked(), (GetParam().indexByte & rtc::kIndexNmiMask) != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Indices, DataPortLatch,
    ::testing::Values(LatchCase{"StatusD", rtc::kRegD, rtc::kRegDValidRamAndTime},
                      LatchCase{"StatusDWithNmiMasked", rtc::kIndexNmiMask | rtc::kRegD,
                                rtc::kRegDValidRamAndTime},
                      LatchCase{"Century", rtc::kCentury, 0x19},
                      LatchCase{"Seconds", rtc::kSeconds, 0x30},
                      LatchCase{"Year", rtc::kYear, 0x99},
                      LatchCase{"StatusB", rtc::kRegB, rtc::kRegBPowerOn}),
    [](const auto& info) { return std::string{info.param.name}; });

// The index is written once, before any time passes, so the data port must fetch the byte at the
// read and not at the selection. Updates end at 1 s and 2 s, which takes 30h to 32h.
TEST(DataPortLatch, FollowsTheTimeOfTheSelectedRegister) {
  EmulatedMachine m{kStart};
  m.pc.out(kRtcIndexPort, rtc::kSeconds);
  m.At(500ms);
  EXPECT_EQ(m.pc.in(kRtcDataPort), 0x30);
  m.At(2s + 500ms);
  EXPECT_EQ(m.pc.in(kRtcDataPort), 0x32);
}

TEST(DataPortLatch, WritesGoToTheRegisterSelectedLast) {
  EmulatedMachine m{kStart};
  m.pc.out(kRtcIndexPort, rtc::kCentury);
  m.pc.out(kRtcDataPort, 0x20);
  EXPECT_EQ(m.pc.in(kRtcDataPort), 0x20);
  // Asking for the century by its own index proves that the byte landed there, and not just that
  // the port gives back what was last written.
  EXPECT_EQ(m.pc.cmos(rtc::kCentury), 0x20);
}

// The test copies in and then sets its AX from ax, so an AX given inside in is lost.
struct FootprintCase {
  const char* name;
  uint8_t vector;
  uint16_t ax;
  Regs in;
  uint8_t leftSelected;
};

void PrintTo(const FootprintCase& c, std::ostream* os) {
  *os << c.name;
}

// BIOS cases pass BCD and DOS cases pass binary: 23:59:50 is CX 2359h, DX 5000h for the BIOS, but
// CX 173Bh, DX 3200h for DOS (17h = 23, 3Bh = 59, 32h = 50).
Regs With(uint16_t cx, uint16_t dx) {
  Regs r;
  r.cx = cx;
  r.dx = dx;
  return r;
}

// Services that touch the RTC leave the register they touched last selected;
// the others leave the latch alone.
class ServiceFootprint : public ::testing::TestWithParam<FootprintCase> {};

TEST_P(ServiceFootprint, LeavesTheLatchOnItsLastRegister) {
  EmulatedMachine m{kStart};
  m.At(500ms);
  // Parks the latch on register D. A case that expects kRegD therefore expects the service to
  // leave the latch as it found it.
  m.Read(rtc::kRegD);
  Regs r = GetParam().in;
  r.ax = GetParam().ax;
  m.Call(GetParam().vector, r);
  EXPECT_EQ(m.pc.selectedRtcIndex(), GetParam().leftSelected);
  // The port read must use the latch as the service left it. m.Read would select the register
  // first and so hide a wrong selection.
  EXPECT_EQ(m.pc.in(kRtcDataPort), m.pc.cmos(GetParam().leftSelected));
}

// Most cases shift a function number into AH; the power manager's constant is a whole AX value and
// is not shifted. 1979 lies before 1980, the first year DOS accepts, so that call is refused
// before it reaches the clock.
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceFootprint,
    ::testing::Values(
        FootprintCase{
            "BiosReadTickCount", kBiosTimeVector, bios::kReadTickCount << 8, {}, rtc::kRegD},
        FootprintCase{
            "BiosSetTickCount", kBiosTimeVector, bios::kSetTickCount << 8, {}, rtc::kRegD},
        FootprintCase{"BiosReadRtcTime", kBiosTimeVector, bios::kReadRtcTime << 8, {}, rtc::kHours},
        FootprintCase{"BiosSetRtcTime", kBiosTimeVector, bios::kSetRtcTime << 8,
                      With(0x2359, 0x5000), rtc::kRegB},
        FootprintCase{
            "BiosReadRtcDate", kBiosTimeVector, bios::kReadRtcDate << 8, {}, rtc::kCentury},
        FootprintCase{"BiosSetRtcDate", kBiosTimeVector, bios::kSetRtcDate << 8,
                      With(0x2000, 0x0101), rtc::kRegB},
        FootprintCase{"DosGetDate", kDosVector, dos::kGetDate << 8, {}, rtc::kRegD},
        FootprintCase{"DosGetTime", kDosVector, dos::kGetTime << 8, {}, rtc::kRegD},
        FootprintCase{"DosSetDate", kDosVector, dos::kSetDate << 8, With(2000, 0x0101), rtc::kRegB},
        FootprintCase{"DosSetTime", kDosVector, dos::kSetTime << 8, With(0x173B, 0x3200),
                      rtc::kRegB},
        FootprintCase{"DosRefusedDate", kDosVector, dos::kSetDate << 8, With(1979, 0x0101),
                      rtc::kRegD},
        FootprintCase{"PowerManager", kMultiplexVector, power::kInstallationCheck, {}, rtc::kRegD}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(Registers, StatusCAndDAreReadOnly) {
  EmulatedMachine m{kStart};
  // No time passes in this test, so no flag has risen and C must still read 00h. Moving the clock
  // past an update would set flags and break the check.
  m.Write(rtc::kRegC, 0xFF);
  m.Write(rtc::kRegD, 0x00);
  EXPECT_EQ(m.Read(rtc::kRegC), 0x00);
  EXPECT_EQ(m.Read(rtc::kRegD), rtc::kRegDValidRamAndTime);
}

TEST(Registers, CmosRamKeepsEveryByteWritten) {
  EmulatedMachine m{kStart};
  for (int index = rtc::kFirstRamByte; index < rtc::kCmosSize; ++index) {
    // The XOR gives every index its own byte (20h holds 85h), so two indices that shared a cell
    // would be caught.
    m.Write(static_cast<uint8_t>(index), static_cast<uint8_t>(index ^ 0xA5));
  }
  // The day skipped crosses the end of 1999, so the RAM must also outlast a rollover of the date
  // and year.
  m.At(std::chrono::days{1});
  for (int index = rtc::kFirstRamByte; index < rtc::kCmosSize; ++index) {
    EXPECT_EQ(m.Read(static_cast<uint8_t>(index)), index ^ 0xA5) << index;
  }
}

TEST(Registers, AlarmBytesAreKeptAndNeverCounted) {
  EmulatedMachine m{kStart};
  m.Write(rtc::kSecondsAlarm, 0x59);
  m.Write(rtc::kMinutesAlarm, 0x59);
  m.Write(rtc::kHoursAlarm, 0x23);
  // In 30 hours the clock passes the alarm time 23:59:59 twice, after 29 s and a day later, and a
  // match must not alter the alarm bytes.
  m.At(std::chrono::hours{30});
  EXPECT_EQ(m.Read(rtc::kSecondsAlarm), 0x59);
  EXPECT_EQ(m.Read(rtc::kMinutesAlarm), 0x59);
  EXPECT_EQ(m.Read(rtc::kHoursAlarm), 0x23);
}

TEST(Ports, NothingElseAnswers) {
  EmulatedMachine m{kStart};
  m.Read(rtc::kCentury);
  EXPECT_EQ(m.pc.in(kRtcIndexPort), 0xFF);  // the index port is write-only
  EXPECT_EQ(m.pc.in(0x60), 0xFF);
  // If port 72h were taken for the index port, this 00h would select the seconds, and the data
  // read below would give 30h instead of the century's 19h.
  m.pc.out(0x72, 0x00);
  m.pc.out(0x61, 0x00);
  EXPECT_EQ(m.pc.in(kRtcDataPort), 0x19);
  EXPECT_EQ(m.pc.selectedRtcIndex(), rtc::kCentury);
}

TEST(Ports, InterruptFlagIsKept) {
  EmulatedMachine m{kStart};
  EXPECT_TRUE(m.pc.interruptsEnabled());
  m.pc.disableInterrupts();
  EXPECT_FALSE(m.pc.interruptsEnabled());
  m.pc.enableInterrupts();
  EXPECT_TRUE(m.pc.interruptsEnabled());
}

TEST(Ports, UnknownInterruptsLeaveTheRegisters) {
  EmulatedMachine m{kStart};
  // Every member starts nonzero, the flag included, so a handler that clears any of them is
  // noticed by the comparison of the whole struct.
  const Regs before{0x1234, 0x5678, 0x9ABC, 0xDEF0, true};
  for (const uint8_t vector : {0x10, 0x13, 0x16}) {
    EXPECT_EQ(m.Call(vector, before), before);
  }
  // These vectors do have services, so here it is the function number that must go unrecognised.
  // setAh changes AH alone and keeps 34h in AL.
  Regs unknown = before;
  unknown.setAh(0x0A);
  EXPECT_EQ(m.Call(kBiosTimeVector, unknown), unknown);
  unknown.setAh(0x30);
  EXPECT_EQ(m.Call(kDosVector, unknown), unknown);
  unknown.ax = 0x1600;
  EXPECT_EQ(m.Call(kMultiplexVector, unknown), unknown);
}

}  // namespace
}  // namespace kronvel::testing
