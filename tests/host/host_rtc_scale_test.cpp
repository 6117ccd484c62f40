// SPDX-License-Identifier: MIT
// The host machine on a computer whose RTC keeps UTC or local time, in a zone
// apart from UTC: the true time goes back onto the chip in its own scale,
// the divider is held only for the write, a test's record puts back what a
// crash left, and a test whose true date cannot be put back is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_host_devices.h"
#include "host/host_pc.h"
#include "host/linux_devices.h"
#include "host/test_record.h"
#include "pc/bcd_digits.h"
#include "pc/day_ticks.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr local_seconds kSummer{local_days{year{2026} / 6 / 15} + 11h + 58min + 20s};
// 21:30 local in New York in winter: 02:30 UTC of the next day.
constexpr local_seconds kEvening{local_days{year{2026} / 1 / 14} + 21h + 30min + 7s};

// The fake computer's devices kept by the test, so that a HostPc can end as
// a crash ends it and a second start find the chip as it was left.
class Forwarding final : public HostDevices {
 public:
  explicit Forwarding(FakeHostDevices& to) : to_(to) {}
  uint8_t in(uint16_t port) override { return to_.in(port); }
  void out(uint16_t port, uint8_t value) override { to_.out(port, value); }
  void holdRtc(bool hold) override { to_.holdRtc(hold); }
  std::optional<RtcDriverTime> readRtc() override { return to_.readRtc(); }
  bool setRtc(const RtcDriverTime& time) override { return to_.setRtc(time); }
  LocalNanoseconds localNow() const override { return to_.localNow(); }
  bool setLocalNow(LocalNanoseconds time) override { return to_.setLocalNow(time); }
  seconds utcOffsetAt(LocalNanoseconds at) const override { return to_.utcOffsetAt(at); }
  nanoseconds monotonicNow() const override { return to_.monotonicNow(); }
  nanoseconds bootNow() const override { return to_.bootNow(); }
  std::string bootId() const override { return to_.bootId(); }
  void sleepFor(nanoseconds time) override { to_.sleepFor(time); }
  bool rtcKeptInStep() const override { return to_.rtcKeptInStep(); }
  std::optional<int> clockStatus() const override { return to_.clockStatus(); }
  bool setClockStatus(int status) override { return to_.setClockStatus(status); }

 private:
  FakeHostDevices& to_;
};

struct Computer {
  Computer(local_seconds start, RtcScale scale, seconds zone = kFakeZone)
      : devices(time, start, scale, zone),
        record(::testing::TempDir() + "/record-" + std::to_string(::getpid()) + "-" +
               std::to_string(++count)) {
    RemoveTestRecord(record);
  }
  ~Computer() { RemoveTestRecord(record); }
  // The program ends as kill -9 ends it: its machine is never destroyed, so
  // nothing more is written. Kept where the leak checker sees it reachable.
  static void Crash(std::unique_ptr<HostPc> pc) {
    // Never destroyed either: a static's destructor would run before the check.
    static auto* const crashed = new std::vector<HostPc*>;
    crashed->push_back(pc.release());
  }
  std::unique_ptr<HostPc> Start(RtcScale scale, bool writable = true) {
    auto pc = std::make_unique<HostPc>(std::make_unique<Forwarding>(devices), writable, scale);
    pc->KeepTestRecordIn(record);
    return pc;
  }
  // The chip's reading as an instant in its own scale, taken at its update.
  LocalNanoseconds ChipAtItsUpdate() {
    const auto shown = devices.readRtc();
    auto now = shown;
    while (now == shown) {
      time.advance(1ms);
      now = devices.readRtc();
    }
    return local_days{year{now->year} / now->month / now->day} + hours{now->hour} +
           minutes{now->minute} + seconds{now->second};
  }
  bool ChipRuns() {
    const uint8_t divider = devices.Register(rtc::kRegA) & rtc::kRegADividerMask;
    return divider == rtc::kRegADivider32kHz && (devices.Register(rtc::kRegB) & rtc::kRegBSet) == 0;
  }
  static inline int count = 0;
  VirtualTimeSource time;
  FakeHostDevices devices;
  std::string record;
};

Regs Call(Pc& pc, uint8_t function, uint16_t cx = 0, uint16_t dx = 0) {
  Regs regs;
  regs.setAh(function);
  regs.cx = cx;
  regs.dx = dx;
  pc.intr(kBiosTimeVector, regs);
  return regs;
}

struct ScaleRow {
  const char* name;
  RtcScale scale;
  seconds zone;
  local_seconds start;
};
constexpr ScaleRow kScales[] = {
    {.name = "UTC, New York", .scale = RtcScale::kUtc, .zone = kFakeZone, .start = kSummer},
    {.name = "UTC, evening: the RTC on the next day",
     .scale = RtcScale::kUtc,
     .zone = kFakeZone,
     .start = kEvening},
    {.name = "UTC, India", .scale = RtcScale::kUtc, .zone = 5h + 30min, .start = kSummer},
    {.name = "local time", .scale = RtcScale::kLocal, .zone = kFakeZone, .start = kEvening},
};

// What the window's restore and closing do on the host: the true time written
// through the BIOS, which the host puts on the chip in its scale and phase.
TEST(HostRtcScale, PutsTheTrueTimeBackOnTheRtcInItsOwnScaleAndPhase) {
  for (const ScaleRow& row : kScales) {
    Computer computer(row.start, row.scale, row.zone);
    auto pc = computer.Start(row.scale);
    EXPECT_EQ(pc->rtcAheadOfLocalTime(), row.scale == RtcScale::kUtc ? -row.zone : 0s) << row.name;
    // A test's date, then the true time back as the restore gives it.
    ASSERT_FALSE(Call(*pc, bios::kSetRtcDate, 0x1999, 0x1231).carry) << row.name;
    ASSERT_TRUE(pc->PutTrueTimeOnRtc()) << row.name;
    const LocalNanoseconds chip = computer.ChipAtItsUpdate();
    const LocalNanoseconds truth =
        row.scale == RtcScale::kUtc ? computer.devices.utcNow() : computer.devices.localNow();
    const auto late = truth - chip;
    EXPECT_GE(late, 0ms) << row.name;
    EXPECT_LT(late, 5ms) << row.name;
    EXPECT_TRUE(computer.ChipRuns()) << row.name;
    EXPECT_FALSE(computer.devices.sleptWithDividerHeld) << row.name;
    EXPECT_LT(computer.devices.longestDividerHold, 1ms) << row.name;
  }
}

// A BIOS set within two seconds of the true time in the RTC's scale is the
// restore's; one at DOS's local time on a UTC chip is a date like any other.
TEST(HostRtcScale, TakesOnlyTheTrueTimeInTheRtcsScaleAsTheRestore) {
  Computer computer(kSummer, RtcScale::kUtc);
  auto pc = computer.Start(RtcScale::kUtc);
  const auto utc = floor<seconds>(computer.devices.utcNow());
  const hh_mm_ss hms{utc - floor<days>(utc)};
  const auto bcd = [](auto v) { return ToPackedBcd(static_cast<int>(v.count())); };
  const int sets = computer.devices.rtcSets;
  ASSERT_FALSE(Call(*pc, bios::kSetRtcTime,
                    static_cast<uint16_t>(bcd(hms.hours()) << 8 | bcd(hms.minutes())),
                    static_cast<uint16_t>(bcd(hms.seconds()) << 8))
                   .carry);
  EXPECT_EQ(computer.devices.rtcSets, sets + 1);
  EXPECT_LT(computer.devices.longestDividerHold, 1ms);
  const LocalNanoseconds chip = computer.ChipAtItsUpdate();
  const auto late = computer.devices.utcNow() - chip;  // put on in phase
  EXPECT_GE(late, 0ms);
  EXPECT_LT(late, 5ms);
  EXPECT_FALSE(computer.devices.sleptWithDividerHeld);
}

// The local time of a system clock reading, by TZ: a sign taken the wrong
// way is ten hours off in New York.
TEST(HostLocalTime, IsUtcPlusTheZonesOffsetAtThatInstant) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  ::tzset();
  const auto utc = [](local_seconds t) { return sys_time<nanoseconds>{t.time_since_epoch()}; };
  EXPECT_EQ(LocalTimeOf(utc(local_days{year{2026} / 6 / 15} + 16h)),
            LocalNanoseconds{local_days{year{2026} / 6 / 15} + 12h});
  EXPECT_EQ(LocalTimeOf(utc(local_days{year{2026} / 1 / 15} + 2h + 30min)),
            LocalNanoseconds{local_days{year{2026} / 1 / 14} + 21h + 30min});
  if (saved) {
    ::setenv("TZ", before.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// A crash between a test's write and its restore: the next start puts back
// the RTC (running, in its scale, the century byte as found) and the system
// clock, in one line, and removes the record.
TEST(HostTestRecord, PutsBackWhatACrashLeftAtTheNextStart) {
  struct CrashRow {
    const char* name;
    bool dividerHeld;  // killed while the divider was held in reset
    bool systemClockMoved;
  };
  constexpr CrashRow kRows[] = {
      {.name = "after the test's write", .dividerHeld = false, .systemClockMoved = false},
      {.name = "while the divider was held", .dividerHeld = true, .systemClockMoved = false},
      {.name = "with DOS's date set", .dividerHeld = false, .systemClockMoved = true},
  };
  for (const CrashRow& row : kRows) {
    Computer computer(kEvening, RtcScale::kUtc);
    const uint8_t century = computer.devices.Register(rtc::kCentury);
    {
      auto pc = computer.Start(RtcScale::kUtc);
      ASSERT_FALSE(Call(*pc, bios::kSetRtcDate, 0x1999, 0x1231).carry) << row.name;
      if (row.systemClockMoved) {
        Regs date;
        date.setAh(dos::kSetDate);
        date.cx = 1999;
        date.dx = 0x0C1F;
        pc->intr(kDosVector, date);
        ASSERT_EQ(date.al(), dos::kAccepted) << row.name;
      }
      if (row.dividerHeld) {
        computer.devices.SetRegister(rtc::kRegA, rtc::kRegADividerReset | 0x06);
        computer.devices.SetRegister(rtc::kRegB, rtc::kRegBSet | rtc::kRegB24Hour);
      }
      ASSERT_TRUE(LoadTestRecord(computer.record)) << row.name;
      Computer::Crash(std::move(pc));
    }
    computer.time.advance(3s);
    auto next = computer.Start(RtcScale::kUtc);
    const auto line = next->RepairUnfinishedTest();
    ASSERT_TRUE(line) << row.name;
    EXPECT_NE(line->find("put back on its true time in UTC"), std::string::npos) << *line;
    EXPECT_EQ(line->find('\n'), std::string::npos) << *line;
    EXPECT_FALSE(LoadTestRecord(computer.record)) << row.name;
    EXPECT_TRUE(computer.ChipRuns()) << row.name;
    EXPECT_EQ(computer.devices.Register(rtc::kCentury), century) << row.name;
    const LocalNanoseconds chip = computer.ChipAtItsUpdate();
    const auto off = computer.devices.utcNow() - chip;
    EXPECT_LT(abs(off), 1s) << row.name;
    // The system clock back on the truth the record kept: the start's instant
    // and the virtual time since.
    const LocalNanoseconds truth = LocalNanoseconds{kEvening} + computer.time.now();
    EXPECT_LT(abs(computer.devices.localNow() - truth), 1ms) << row.name;
    EXPECT_EQ(computer.devices.statusWord, 0) << row.name;  // synchronised, as found
    EXPECT_FALSE(next->RepairUnfinishedTest()) << row.name;
  }
}

// After a reboot the offsets mean nothing: the chip is set running with the
// century byte as found, and the user is told what to check.
TEST(HostTestRecord, AfterARebootPutsBackOnlyWhatCanBeKnown) {
  Computer computer(kSummer, RtcScale::kUtc);
  const uint8_t century = computer.devices.Register(rtc::kCentury);
  {
    auto pc = computer.Start(RtcScale::kUtc);
    ASSERT_FALSE(Call(*pc, bios::kSetRtcDate, 0x1999, 0x1231).carry);
    computer.devices.SetRegister(rtc::kCentury, 0x19);
    computer.devices.SetRegister(rtc::kRegA, rtc::kRegADividerReset | 0x06);
    Computer::Crash(std::move(pc));
  }
  computer.devices.bootIdText = "fake-boot-2";
  auto next = computer.Start(RtcScale::kUtc);
  const auto line = next->RepairUnfinishedTest();
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("earlier boot"), std::string::npos) << *line;
  EXPECT_NE(line->find("check both"), std::string::npos) << *line;
  EXPECT_EQ(computer.devices.Register(rtc::kCentury), century);
  EXPECT_TRUE(computer.ChipRuns());
  EXPECT_FALSE(LoadTestRecord(computer.record));
}

// A finished test leaves no record, and the kernel's clock status as found.
TEST(HostTestRecord, IsRemovedOnceTheTrueTimeIsBack) {
  Computer computer(kSummer, RtcScale::kUtc);
  auto pc = computer.Start(RtcScale::kUtc);
  EXPECT_FALSE(computer.devices.rtcHeld);
  ASSERT_FALSE(Call(*pc, bios::kSetRtcDate, 0x2099, 0x1231).carry);
  EXPECT_TRUE(LoadTestRecord(computer.record));
  EXPECT_TRUE(computer.devices.rtcHeld);  // held open for the test only
  ASSERT_TRUE(pc->PutTrueTimeOnRtc());
  EXPECT_FALSE(LoadTestRecord(computer.record));
  EXPECT_FALSE(computer.devices.rtcHeld);
  EXPECT_FALSE(pc->TestOpen());
}

// A write at the ports to a clock register keeps the record first; the data
// still reaches the register the program selected.
TEST(HostTestRecord, IsKeptBeforeAPortWriteToTheClockAndTheWriteLandsWhereAimed) {
  Computer computer(kSummer, RtcScale::kUtc);
  auto pc = computer.Start(RtcScale::kUtc);
  pc->out(kRtcIndexPort, rtc::kYear);
  pc->out(kRtcDataPort, 0x99);
  EXPECT_TRUE(LoadTestRecord(computer.record));
  EXPECT_EQ(computer.devices.Register(rtc::kYear), 0x99);
  EXPECT_EQ(computer.devices.Register(rtc::kCentury), 0x20);
}

// Setting the system clock marks it unsynchronised; a test that set it puts
// the kernel's clock status back as found once the true time is back.
TEST(HostTestRecord, PutsTheClockStatusBackAsFoundAfterATestThatSetTheSystemClock) {
  Computer computer(kSummer, RtcScale::kUtc);
  auto pc = computer.Start(RtcScale::kUtc);
  const LocalNanoseconds before = computer.devices.localNow();
  const nanoseconds since = computer.time.now();
  Regs date;
  date.setAh(dos::kSetDate);
  date.cx = 1999;
  date.dx = 0x0C1F;
  pc->intr(kDosVector, date);
  ASSERT_EQ(date.al(), dos::kAccepted);
  EXPECT_NE(computer.devices.statusWord & kFakeUnsync, 0);
  const LocalNanoseconds truth = before + (computer.time.now() - since);
  const year_month_day today{floor<days>(truth)};
  Regs back;
  back.setAh(dos::kSetDate);
  back.cx = static_cast<uint16_t>(static_cast<int>(today.year()));
  back.setDh(static_cast<uint8_t>(static_cast<unsigned>(today.month())));
  back.setDl(static_cast<uint8_t>(static_cast<unsigned>(today.day())));
  pc->intr(kDosVector, back);
  const LocalNanoseconds now = before + (computer.time.now() - since);
  const uint32_t count =
      TicksForHundredthsOfDay(duration_cast<milliseconds>(now - floor<days>(now)).count() / 10);
  Regs ticks;
  ticks.setAh(bios::kSetTickCount);
  ticks.cx = static_cast<uint16_t>(count >> 16);
  ticks.dx = static_cast<uint16_t>(count & 0xFFFF);
  pc->intr(kBiosTimeVector, ticks);
  ASSERT_FALSE(ticks.carry);
  ASSERT_TRUE(pc->PutTrueTimeOnRtc());
  EXPECT_EQ(computer.devices.statusWord, 0);
  EXPECT_FALSE(pc->ClockStatusNote());
  EXPECT_FALSE(LoadTestRecord(computer.record));
}

TEST(HostChip, FoundStoppedIsSaidAndSetGoingFromTheSystemClock) {
  for (const uint8_t regA : {uint8_t{0x66}, uint8_t{0x76}}) {
    Computer computer(kSummer, RtcScale::kUtc);
    computer.devices.SetRegister(rtc::kRegA, regA);
    auto pc = computer.Start(RtcScale::kUtc);
    EXPECT_TRUE(pc->ChipStopped());
    ASSERT_TRUE(pc->SetChipGoing());
    EXPECT_FALSE(pc->ChipStopped());
    EXPECT_TRUE(computer.ChipRuns());
    const LocalNanoseconds chip = computer.ChipAtItsUpdate();
    EXPECT_LT(abs(computer.devices.utcNow() - chip), 5ms);
  }
  Computer held(kSummer, RtcScale::kUtc);
  held.devices.SetRegister(rtc::kRegB, rtc::kRegBSet | rtc::kRegB24Hour);
  auto pc = held.Start(RtcScale::kUtc);
  EXPECT_TRUE(pc->ChipStopped());
  ASSERT_TRUE(pc->SetChipGoing());
  EXPECT_TRUE(held.ChipRuns());
}

// Before any write: a true date DOS cannot hold, or a driver that reads the
// RTC in another century than the chip's byte says, could not be put back.
TEST(HostTestRefusal, RefusesATestWhoseTrueDateCouldNotBePutBack) {
  Computer fine(kSummer, RtcScale::kUtc);
  EXPECT_FALSE(fine.Start(RtcScale::kUtc)->TestRefusal());

  Computer in2100(local_seconds{local_days{year{2100} / 3 / 1} + 12h}, RtcScale::kUtc);
  const auto past = in2100.Start(RtcScale::kUtc)->TestRefusal();
  ASSERT_TRUE(past);
  EXPECT_NE(past->find("1980-2099"), std::string::npos) << *past;

  // QEMU's i440FX started in 2100: its driver, without the ACPI century,
  // reads 2000 while the chip's byte says 21.
  Computer twoDigits(local_seconds{local_days{year{2000} / 3 / 1} + 12h}, RtcScale::kUtc);
  twoDigits.devices.acpiCentury = false;
  twoDigits.devices.SetRegister(rtc::kCentury, 0x21);
  const auto century = twoDigits.Start(RtcScale::kUtc)->TestRefusal();
  ASSERT_TRUE(century);
  EXPECT_NE(century->find("32h"), std::string::npos) << *century;
  EXPECT_EQ(twoDigits.devices.rtcSets, 0);
}

// The fake forgives nothing the kernel's driver would not.
TEST(FakeHost, IsAsStrictAsTheKernelsDriver) {
  Computer computer(kSummer, RtcScale::kUtc);
  computer.devices.acpiCentury = false;
  EXPECT_FALSE(computer.devices.setRtc({.year = 2099, .month = 12, .day = 31}));
  EXPECT_TRUE(computer.devices.setRtc({.year = 2069, .month = 12, .day = 31}));
  // Register B goes back as found, SET and all.
  computer.devices.SetRegister(rtc::kRegB, rtc::kRegBSet | rtc::kRegB24Hour);
  EXPECT_TRUE(computer.devices.setRtc({.year = 2026, .month = 6, .day = 15}));
  EXPECT_NE(computer.devices.Register(rtc::kRegB) & rtc::kRegBSet, 0);
  // A chip time that is no time is refused, as the kernel's check refuses it.
  computer.devices.SetRegister(rtc::kMonth, 0x13);
  EXPECT_FALSE(computer.devices.readRtc());
  // A sleep through a divider held in reset is noted.
  computer.devices.out(kRtcIndexPort, rtc::kRegA);
  computer.devices.out(kRtcDataPort, rtc::kRegADividerReset | 0x06);
  computer.devices.sleepFor(1ms);
  computer.devices.out(kRtcDataPort, rtc::kRegAPowerOn);
  EXPECT_TRUE(computer.devices.sleptWithDividerHeld);
  EXPECT_EQ(computer.devices.longestDividerHold, 1ms);
  // The system clock is UTC shown in the zone.
  EXPECT_EQ(computer.devices.localNow() - computer.devices.utcNow(), kFakeZone);
}

}  // namespace
}  // namespace kronvel::testing
