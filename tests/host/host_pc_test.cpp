// SPDX-License-Identifier: MIT
// The host machine's services over a fake computer: what reaches the chip,
// the driver and the system clock, and what is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "clock/power_manager.h"
#include "fake_host_devices.h"
#include "host/host_pc.h"
#include "pc/bcd_digits.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"
#include "pc/time_source.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Runs HostPc on a FakeHostDevices and virtual time, calling its ports and its interrupt services
// and then looking at the fake to see what arrived. Requests pass through HostOnFake, which hands
// the fake to the HostPc and keeps a plain pointer for the checks. Time moves only when a test
// advances it or the devices are told to sleep, so exact comparisons are possible. The start lies
// ten seconds before the end of 1999, which puts midnight, the year and the century within a short
// advance.
constexpr local_seconds kStart{local_days{year{1999} / 12 / 31} + 23h + 59min + 50s};

// The HostPc owns the fake and devices only points into it, so the pointer is good just as long as
// pc is. The fake holds a reference to time, which is declared first and so destroyed last.
struct HostOnFake {
  explicit HostOnFake(bool writable = true) {
    auto owned = std::make_unique<FakeHostDevices>(time, kStart);
    // Taken before the move, after which owned is empty.
    devices = owned.get();
    pc = std::make_unique<HostPc>(std::move(owned), writable);
  }
  // Puts the function number in AH, runs the interrupt on its own copy of the registers and
  // returns that copy. The caller's registers stay as they were, so answers such as carry and AL
  // must be read from the result.
  Regs Call(uint8_t vector, uint8_t function, Regs regs = {}) {
    regs.setAh(function);
    pc->intr(vector, regs);
    return regs;
  }
  VirtualTimeSource time;
  FakeHostDevices* devices = nullptr;
  std::unique_ptr<HostPc> pc;
};

TEST(HostPorts, GoToTheChipByteForByteWithTheNmiBitOfTheIndexClear) {
  // A byte of CMOS RAM: a write to the clock's registers first keeps a
  // record of the true clocks (HostTestRecord).
  HostOnFake host;
  host.pc->out(kRtcIndexPort, rtc::kFirstRamByte | rtc::kIndexNmiMask);
  host.pc->out(kRtcDataPort, 0x5A);
  EXPECT_EQ(host.pc->in(kRtcDataPort), 0x5A);
  // The index went in with the NMI bit set and must arrive without it; the data byte arrives
  // unchanged, and nothing else may be written in between.
  const std::vector<std::pair<uint16_t, uint8_t>> written{{kRtcIndexPort, rtc::kFirstRamByte},
                                                          {kRtcDataPort, 0x5A}};
  EXPECT_EQ(host.devices->portWrites, written);
}

// A refused port reads as FFh whatever was written to it, and the write must not reach the devices
// at all, which the empty list at the end shows.
TEST(HostPorts, LeaveEveryOtherPortOfTheLiveBusAlone) {
  HostOnFake host;
  for (const uint16_t port : {0x20, 0x40, 0x61, 0x72, 0x80}) {
    host.pc->out(static_cast<uint16_t>(port), 0x55);
    EXPECT_EQ(host.pc->in(static_cast<uint16_t>(port)), 0xFF) << port;
  }
  EXPECT_EQ(host.pc->in(kRtcIndexPort), 0xFF);  // write-only
  EXPECT_TRUE(host.devices->portWrites.empty());
}

TEST(HostBios, ReportsTheDriversDateAndTimeInBcdWithTheCentury) {
  HostOnFake host;
  const Regs date = host.Call(kBiosTimeVector, bios::kReadRtcDate);
  EXPECT_FALSE(date.carry);
  // Two BCD digits to a byte: CX 1999h is century 19 and year 99, DX 1231h is month 12 and day 31.
  EXPECT_EQ(date.cx, 0x1999);
  EXPECT_EQ(date.dx, 0x1231);
  const Regs time = host.Call(kBiosTimeVector, bios::kReadRtcTime);
  EXPECT_FALSE(time.carry);
  EXPECT_EQ(time.cx, 0x2359);
  EXPECT_EQ(time.dh(), 0x50);
  EXPECT_EQ(time.dl(), bios::kStandardTime);
}

// Each BIOS call carries half of what the driver sets, so the other half has to come from the
// chip. The date set first, 29 February 2000, must still be there after the time is set to
// 12:34:56. Virtual time stands still here, so the seconds compare exactly.
TEST(HostBios, SetsTheRtcThroughTheDriverKeepingTheOtherHalf) {
  HostOnFake host;
  Regs date;
  date.cx = 0x2000;
  date.dx = 0x0229;
  EXPECT_FALSE(host.Call(kBiosTimeVector, bios::kSetRtcDate, date).carry);
  Regs time;
  time.cx = 0x1234;
  time.setDh(0x56);
  EXPECT_FALSE(host.Call(kBiosTimeVector, bios::kSetRtcTime, time).carry);
  const auto rtc = host.devices->readRtc();
  ASSERT_TRUE(rtc);
  EXPECT_EQ(
      *rtc,
      (RtcDriverTime{.year = 2000, .month = 2, .day = 29, .hour = 12, .minute = 34, .second = 56}));
}

// The restore's time of day, read before a stall and so a second stale, on a
// chip whose updates come at a phase of their own: the RTC takes the system
// clock's time, its updates at the system clock's whole seconds.
TEST(HostBios, PutsATimeNearTheSystemClocksOnTheRtcInTheClocksPhase) {
  for (const auto chipPhase : {0ms, 300ms, 700ms, 999ms}) {
    HostOnFake host;
    EmulatedPc& chip = host.devices->chip();
    chip.out(kRtcIndexPort, rtc::kRegA);
    const uint8_t regA = chip.in(kRtcDataPort);
    // Holding the divider in reset for chipPhase and then letting go shifts the chip's updates
    // against the system clock's seconds. Going to the chip directly keeps these steps out of the
    // fake's record of port writes and divider holds.
    chip.out(kRtcDataPort, regA | rtc::kRegADividerReset);
    host.time.advance(chipPhase);
    chip.out(kRtcDataPort, regA);
    host.time.advance(250ms);
    // With a phase of 300 ms the clock stands at 23:59:50.550, so the time passed in is 23:59:49.
    const auto stale = floor<seconds>(host.devices->localNow()) - seconds{1};
    const hh_mm_ss hms{stale - floor<days>(stale)};
    Regs time;
    time.setCh(ToPackedBcd(static_cast<int>(hms.hours().count())));
    time.setCl(ToPackedBcd(static_cast<int>(hms.minutes().count())));
    time.setDh(ToPackedBcd(static_cast<int>(hms.seconds().count())));
    EXPECT_FALSE(host.Call(kBiosTimeVector, bios::kSetRtcTime, time).carry);
    const auto shown = host.devices->readRtc();
    ASSERT_TRUE(shown);
    // Step to the chip's next update and compare there.
    auto now = shown;
    // The driver gives whole seconds only. Stepping by a millisecond until its answer changes
    // finds the chip's update to within one step, which is where the two clocks can be compared.
    while (now == shown) {
      host.time.advance(1ms);
      now = host.devices->readRtc();
    }
    const LocalNanoseconds rtc = local_days{year{now->year} / now->month / now->day} +
                                 hours{now->hour} + minutes{now->minute} + seconds{now->second};
    // Positive when the RTC is behind the system clock. Had the stale second been stored as given,
    // this would be about a second; the few milliseconds allowed leave room for the stepping.
    const auto late = host.devices->localNow() - rtc;
    EXPECT_GE(late, 0ms) << chipPhase.count();
    EXPECT_LT(late, 5ms) << chipPhase.count();
  }
}

struct RefusedSet {
  const char* name;
  uint8_t function;
  uint16_t cx;
  uint16_t dx;
};

// The rows cover both kinds of refusal: digits that are no BCD, as in 1Ah or 5Fh, and proper BCD
// that is no date or time, as 29 February 2001 or hour 24.
TEST(HostBios, SetsCarryAndWritesNothingForWhatTheDriverWouldNotTake) {
  constexpr RefusedSet kRows[] = {
      {.name = "a date that does not exist",
       .function = bios::kSetRtcDate,
       .cx = 0x2001,
       .dx = 0x0229},
      {.name = "a month that is not BCD",
       .function = bios::kSetRtcDate,
       .cx = 0x2000,
       .dx = 0x1A01},
      {.name = "hour 24", .function = bios::kSetRtcTime, .cx = 0x2400, .dx = 0x0000},
      {.name = "seconds not BCD", .function = bios::kSetRtcTime, .cx = 0x1200, .dx = 0x5F00},
  };
  for (const RefusedSet& row : kRows) {
    // A new computer for each row, so that a set let through by one row can't be counted against
    // the next.
    HostOnFake host;
    Regs regs;
    regs.cx = row.cx;
    regs.dx = row.dx;
    EXPECT_TRUE(host.Call(kBiosTimeVector, row.function, regs).carry) << row.name;
    // The fake counts a set only after its own checks pass, so 0 means that no set was carried
    // out, whichever side refused it.
    EXPECT_EQ(host.devices->rtcSets, 0) << row.name;
  }
}

TEST(HostBios, WritesTheCenturyByteWhereTheDriverLeavesItInAnotherCentury) {
  HostOnFake host;
  // Without the ACPI century the fake driver takes years from 1970 to 2069, stores the two last
  // digits and leaves the century register alone.
  host.devices->acpiCentury = false;
  Regs date;
  date.cx = 0x1999;
  date.dx = 0x1231;
  EXPECT_FALSE(host.Call(kBiosTimeVector, bios::kSetRtcDate, date).carry);
  // Read from the chip itself, as the driver in this mode works out the century from the two-digit
  // year and never looks at this byte.
  EXPECT_EQ(host.devices->chip().cmos(rtc::kCentury), 0x19);
  EXPECT_EQ(host.devices->chip().cmos(rtc::kYear), 0x99);
  // Written with updates held, and the chip left counting.
  EXPECT_EQ(host.devices->chip().cmos(rtc::kRegB) & rtc::kRegBSet, 0);
}

TEST(HostBios, SetsCarryWhereTheDriverFails) {
  HostOnFake host;
  // The fake then returns no time from a read and false from a set; the caller of the interrupt
  // can learn of either only through the carry.
  host.devices->driverFails = true;
  for (const uint8_t function :
       {bios::kReadRtcTime, bios::kReadRtcDate, bios::kSetRtcTime, bios::kSetRtcDate}) {
    EXPECT_TRUE(host.Call(kBiosTimeVector, function).carry) << int{function};
  }
}

TEST(HostBios, OffersNoAlarm) {
  HostOnFake host;
  EXPECT_TRUE(host.Call(kBiosTimeVector, bios::kSetAlarm).carry);
  EXPECT_TRUE(host.Call(kBiosTimeVector, bios::kResetAlarm).carry);
  EXPECT_TRUE(host.devices->portWrites.empty());
}

// The count is CX:DX, high word first. At 23:59:50 it is about 1572858 of the day's 1573040 ticks;
// twenty seconds later, past midnight, it must start over and stand near 182 for 00:00:10.
TEST(HostTickCount, IsTheLocalTimeOfDayAndNeverReportsMidnight) {
  HostOnFake host;
  Regs before = host.Call(kBiosTimeVector, bios::kReadTickCount);
  const uint32_t count = (uint32_t{before.cx} << 16) | before.dx;
  // 23:59:50 of a day of 1800B0h ticks
  EXPECT_NEAR(count, bios::kTicksPerDay * (86390.0 / 86400), 2);
  host.time.advance(20s);
  const Regs after = host.Call(kBiosTimeVector, bios::kReadTickCount);
  const uint32_t next = (uint32_t{after.cx} << 16) | after.dx;
  EXPECT_NEAR(next, bios::kTicksPerDay * (10.0 / 86400), 2);
  // The system clock has its own date: a report handed on would move it again.
  EXPECT_EQ(after.al(), 0);
}

// The same call is made on both machines, and the read-only one must refuse with the carry and
// leave the clock unset. On the writable one the date has to stay, as a tick count says nothing of
// the day.
TEST(HostTickCount, IsSetAsTheTimeOfDayOnlyWhereTheSystemClockIsWritable) {
  Regs noon;
  noon.cx = 0x000C;  // 0C0058h: half of the day's 1800B0h ticks
  noon.dx = 0x0058;
  HostOnFake readOnly(false);
  EXPECT_TRUE(readOnly.Call(kBiosTimeVector, bios::kSetTickCount, noon).carry);
  EXPECT_EQ(readOnly.devices->clockSets, 0);

  HostOnFake writable(true);
  EXPECT_FALSE(writable.Call(kBiosTimeVector, bios::kSetTickCount, noon).carry);
  const auto now = writable.devices->localNow();
  EXPECT_EQ(floor<days>(now), local_days{year{1999} / 12 / 31});
  // A tick is about 55 ms, so a tenth of a second allows for the rounding of the count.
  EXPECT_NEAR(duration<double>(now - floor<days>(now)).count(), 12 * 3600.0, 0.1);
}

// What the rollover test's restore does with a writable system clock: the
// date back, then the time of day from the accumulated ticks.
TEST(HostTickCount, GivesTheSystemClockBackExactlyWhenSetWithinTwoTicksOfTheTruth) {
  HostOnFake host;
  // A part of a second that no whole number of ticks can express, so the exact comparison at the
  // end has something to lose.
  host.time.advance(123456789ns);
  const LocalNanoseconds truthAtStart = host.devices->localNow();
  Regs testDate;
  testDate.cx = 2000;
  testDate.setDh(2);
  testDate.setDl(29);
  ASSERT_EQ(host.Call(kDosVector, dos::kSetDate, testDate).al(), dos::kAccepted);
  host.time.advance(7s);
  // The clock ran on for seven seconds under the test date. That makes the true time
  // 23:59:57.123456789, still before midnight, so the real date put back below is the right one.
  const LocalNanoseconds truth = truthAtStart + 7s;
  Regs realDate;
  realDate.cx = 1999;
  realDate.setDh(12);
  realDate.setDl(31);
  ASSERT_EQ(host.Call(kDosVector, dos::kSetDate, realDate).al(), dos::kAccepted);
  // The count a tick behind, as the accumulator may have it.
  const auto sinceMidnight = truth - floor<days>(truth);
  // 1193182/65536 is about 18.2 ticks a second. The time of day comes to some 1572990.3 ticks, cut
  // to 1572990 and lowered to 1572989, which is about 72 ms behind the truth.
  const uint32_t ticks =
      static_cast<uint32_t>(duration<double>(sinceMidnight).count() * 1193182.0 / 65536.0) - 1;
  Regs count;
  count.cx = static_cast<uint16_t>(ticks >> 16);
  count.dx = static_cast<uint16_t>(ticks & 0xFFFF);
  EXPECT_FALSE(host.Call(kBiosTimeVector, bios::kSetTickCount, count).carry);
  // Equal to the nanosecond: a clock set from the count alone would be those 72 ms slow.
  EXPECT_EQ(host.devices->localNow(), truth);
}

TEST(HostDos, ReadsTheSystemClockInLocalTime) {
  HostOnFake host;
  host.time.advance(1234ms);
  const Regs date = host.Call(kDosVector, dos::kGetDate);
  // DOS answers in plain binary, so the year is decimal 1999 here, where the BIOS date gives
  // 1999h.
  EXPECT_EQ(date.cx, 1999);
  EXPECT_EQ(date.dh(), 12);
  EXPECT_EQ(date.dl(), 31);
  EXPECT_EQ(date.al(), 5);  // a Friday
  const Regs time = host.Call(kDosVector, dos::kGetTime);
  EXPECT_EQ(time.ch(), 23);
  EXPECT_EQ(time.cl(), 59);
  EXPECT_EQ(time.dh(), 51);
  // The clock stands at 23:59:51.234; DL holds hundredths, cut down and not rounded.
  EXPECT_EQ(time.dl(), 23);
}

struct DosSetRow {
  const char* name;
  bool writable;
  uint8_t function;
  uint16_t cx;
  uint16_t dx;
  uint8_t answer;
  int clockSets;
};

// In these registers the values are binary: DX 021Dh is month 2, day 29, and CX 0C3Ch is hour 12,
// minute 60. Each bad value is tried on a writable machine, so the refusal can't come from the
// missing permission.
TEST(HostDos, SetsTheSystemClockOnlyWhenAllowedAndAfterItsOwnChecks) {
  constexpr DosSetRow kRows[] = {
      {.name = "a date, writable",
       .writable = true,
       .function = dos::kSetDate,
       .cx = 2000,
       .dx = 0x0101,
       .answer = dos::kAccepted,
       .clockSets = 1},
      {.name = "a date, read-only",
       .writable = false,
       .function = dos::kSetDate,
       .cx = 2000,
       .dx = 0x0101,
       .answer = dos::kRejected,
       .clockSets = 0},
      {.name = "a day that does not exist",
       .writable = true,
       .function = dos::kSetDate,
       .cx = 2001,
       .dx = 0x021D,
       .answer = dos::kRejected,
       .clockSets = 0},
      {.name = "a year past DOS's range",
       .writable = true,
       .function = dos::kSetDate,
       .cx = 2100,
       .dx = 0x0101,
       .answer = dos::kRejected,
       .clockSets = 0},
      {.name = "a time, writable",
       .writable = true,
       .function = dos::kSetTime,
       .cx = 0x0C00,
       .dx = 0x0000,
       .answer = dos::kAccepted,
       .clockSets = 1},
      {.name = "a time, read-only",
       .writable = false,
       .function = dos::kSetTime,
       .cx = 0x0C00,
       .dx = 0x0000,
       .answer = dos::kRejected,
       .clockSets = 0},
      {.name = "minute 60",
       .writable = true,
       .function = dos::kSetTime,
       .cx = 0x0C3C,
       .dx = 0x0000,
       .answer = dos::kRejected,
       .clockSets = 0},
  };
  for (const DosSetRow& row : kRows) {
    HostOnFake host(row.writable);
    Regs regs;
    regs.cx = row.cx;
    regs.dx = row.dx;
    EXPECT_EQ(host.Call(kDosVector, row.function, regs).al(), row.answer) << row.name;
    // The fake's clock can be set in every row, so a set that reached it would be counted even
    // where the answer was a refusal.
    EXPECT_EQ(host.devices->clockSets, row.clockSets) << row.name;
  }
}

TEST(HostDos, SettingTheDateKeepsTheTimeOfDayAndTheTimeKeepsTheDate) {
  HostOnFake host;
  Regs date;
  date.cx = 2000;
  date.setDh(2);
  date.setDl(29);
  host.Call(kDosVector, dos::kSetDate, date);
  Regs time;
  time.setCh(6);
  time.setCl(30);
  time.setDh(15);
  time.setDl(50);
  host.Call(kDosVector, dos::kSetTime, time);
  const auto now = host.devices->localNow();
  // Looked at after both calls, so the date given first has to survive the setting of the time.
  // The 50 in DL is hundredths, hence the 500 ms.
  EXPECT_EQ(floor<days>(now), local_days{year{2000} / 2 / 29});
  EXPECT_EQ(floor<milliseconds>(now - floor<days>(now)), 6h + 30min + 15s + 500ms);
}

TEST(HostDos, RefusesWhenTheKernelDoesNotLetTheClockBeSet) {
  HostOnFake host;
  // The machine itself is writable here; the refusal comes from the devices, and DOS must pass it
  // on in AL instead of reporting success.
  host.devices->clockSettable = false;
  Regs date;
  date.cx = 2000;
  date.setDh(1);
  date.setDl(1);
  EXPECT_EQ(host.Call(kDosVector, dos::kSetDate, date).al(), dos::kRejected);
}

TEST(HostMultiplex, HasNoPowerManager) {
  HostOnFake host;
  EXPECT_FALSE(PowerInstalled(*host.pc));
}

}  // namespace
}  // namespace kronvel::testing
