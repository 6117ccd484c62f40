// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/host_devices.h"
#include "pc/pc.h"
#include "pc/service_handlers.h"

namespace kronvel {

// The computer the program runs on, behind the same interface as the emulated
// PC: ports 70h/71h are the real chip's, the BIOS's RTC services are the
// kernel's RTC driver, the tick count and DOS's clock are the system clock in
// local time. The system clock is set only when `systemClockWritable`; else
// DOS refuses every set, as DOS refuses a date it does not take.
class HostPc final : public Pc, BiosTimeHandlers, DosClockHandlers {
 public:
  HostPc(std::unique_ptr<HostDevices> devices, bool systemClockWritable);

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

  bool systemClockWritable() const { return systemClockWritable_; }
  HostDevices& devices() { return *devices_; }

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
  bool PutSystemTimeOnRtc();
  bool SetSystemClock(LocalNanoseconds time);

  void GetDate(Regs& regs) override;
  void SetDate(Regs& regs) override;
  void GetTime(Regs& regs) override;
  void SetTime(Regs& regs) override;

  std::unique_ptr<HostDevices> devices_;
  bool systemClockWritable_;
  // The true system clock as an offset from CLOCK_MONOTONIC, taken before the
  // program first moves it; none while the clock keeps its own time.
  std::optional<std::chrono::nanoseconds> trueClock_;
};

}  // namespace kronvel
