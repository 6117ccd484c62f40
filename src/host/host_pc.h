// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/host_devices.h"
#include "host/test_record.h"
#include "pc/pc.h"
#include "pc/rtc_scale.h"
#include "pc/service_handlers.h"

namespace kronvel {

// The computer the program runs on, behind the same interface as the emulated
// PC: ports 70h/71h are the real chip's, the BIOS's RTC services are the
// kernel's RTC driver, the tick count and DOS's clock are the system clock in
// local time. The system clock is set only when `systemClockWritable`; else
// DOS refuses every set, as DOS refuses a date it does not take. The RTC
// keeps its own scale, UTC or local time; the BIOS services read and write
// it as it is, and the true time goes back onto it in that scale.
class HostPc final : public Pc, BiosTimeHandlers, DosClockHandlers {
 public:
  HostPc(std::unique_ptr<HostDevices> devices, bool systemClockWritable,
         RtcScale rtcScale = RtcScale::kLocal);
  ~HostPc() override;

  // Ports 70h and 71h go to the chip byte for byte, with the index port's
  // bit 7 (NMI mask on many chipsets) kept clear; any other port reads FFh and
  // ignores writes: the program has no business with the rest of a live bus.
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  // No-ops. A user program cannot mask the CPU's interrupts, nor needs to:
  // the index/data pair it writes cannot be kept from the kernel's own CMOS
  // accesses anyway (the kernel holds its rtc_lock, which a program cannot
  // take), so each pair is kept short instead. Each port access is a system
  // call, far longer than the recovery time the delays stand for.
  void disableInterrupts() override {}
  void enableInterrupts() override {}
  void nop() override {}
  void shortJump() override {}
  void intr(uint8_t vector, Regs& regs) override;

  // UTC: minus the zone's offset; local time: none.
  std::chrono::seconds rtcAheadOfLocalTime() const override;

  bool systemClockWritable() const { return systemClockWritable_; }
  RtcScale rtcScale() const { return rtcScale_; }
  HostDevices& devices() { return *devices_; }

  // Before a test first writes a real clock, what it found is kept in this
  // file until the true time is back (TestRecord); empty: no record.
  void KeepTestRecordIn(std::string path) { recordPath_ = std::move(path); }
  // A record left by a test that never finished, put back as far as can be
  // known, and removed: one line saying what was done and what to check;
  // nothing where there is none.
  std::optional<std::string> RepairUnfinishedTest();

  // Why no test may start because its true date could not be put back: the
  // system clock outside the dates DOS holds, or a driver that reads the RTC
  // in another century than the chip's century byte; nothing where a test may.
  std::optional<std::string> TestRefusal();

  // The chip's divider held in reset or its updates held by SET: the RTC
  // does not count. Set going puts the system clock's time on it in its
  // scale, divider running, SET clear.
  bool ChipStopped();
  // A clock is off its true time: a test runs, or ended without its restore.
  bool TestOpen() const;
  bool SetChipGoing();

  // The system clock's time on the RTC in its scale, its century byte with
  // it: what a restore and a repair give it.
  bool PutTrueTimeOnRtc();

  // Where setting the system clock left the kernel's clock status other than
  // found and it could not be put back: the line that says so; else nothing.
  const std::optional<std::string>& ClockStatusNote() const { return clockStatusNote_; }

 private:
  void ReadTickCount(Regs& regs) override;
  void SetTickCount(Regs& regs) override;
  void ReadRtcTime(Regs& regs) override;
  void SetRtcTime(Regs& regs) override;
  void ReadRtcDate(Regs& regs) override;
  void SetRtcDate(Regs& regs) override;
  // The alarm (06h, 07h) would take the RTC's interrupt from the kernel's
  // driver: not offered, nor anything else.
  void Unsupported(Regs& regs) override;

  void SetCenturyByte(uint8_t century);
  bool PutOnRtcInPhase(std::chrono::nanoseconds aheadOfSystemClock);
  bool SetSystemClock(LocalNanoseconds time);
  uint8_t Register(uint8_t index);
  // The record, opened before the first write of a clock; `systemClock`
  // when the write is the system clock's.
  void BeforeWrite(bool systemClock);
  // Closed once the RTC and the system clock are both back on the true time.
  void AfterTrueTimeRestored();

  void GetDate(Regs& regs) override;
  void SetDate(Regs& regs) override;
  void GetTime(Regs& regs) override;
  void SetTime(Regs& regs) override;

  std::unique_ptr<HostDevices> devices_;
  bool systemClockWritable_;
  RtcScale rtcScale_;
  std::string recordPath_;
  std::optional<TestRecord> record_;  // open while a test has a clock off the true time
  std::optional<std::string> clockStatusNote_;
  uint8_t selected_ = 0;  // the register the program's last index write chose
  // The true system clock as an offset from CLOCK_MONOTONIC, taken before the
  // program first moves it; none while the clock keeps its own time.
  std::optional<std::chrono::nanoseconds> trueClock_;
};

}  // namespace kronvel
