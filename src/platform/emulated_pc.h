#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/bios_time_services.h"
#include "platform/dos_clock.h"
#include "platform/machine_config.h"
#include "platform/machine_time.h"
#include "platform/pc.h"
#include "platform/power_manager_service.h"
#include "platform/rtc_chip.h"
#include "platform/time_source.h"

namespace kronvel {

// A PC/AT's clock hardware and firmware: the RTC chip at ports 70h/71h, the
// BIOS time services and tick count (INT 1Ah), the DOS clock (INT 21h) and the
// power manager (INT 2Fh). Its state is derived lazily from the time source.
// Powered on at construction; the time source must outlive it.
class EmulatedPc final : public Pc {
 public:
  EmulatedPc(const TimeSource& time, const MachineConfig& config);
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  // Ports 70h and 71h; any other port reads FFh (nothing on the bus) and
  // ignores writes, and so does a read of the write-only index port.
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  // The flag is kept for inspection; the timer's ticks are derived from time,
  // so a moment with interrupts masked delays nothing.
  void disableInterrupts() override { interruptsEnabled_ = false; }
  void enableInterrupts() override { interruptsEnabled_ = true; }
  void nop() override {}
  void shortJump() override {}
  // Vectors 1Ah, 21h and 2Fh; any other vector leaves the registers as they are.
  void intr(uint8_t vector, Regs& regs) override;

  // Inspection, for tests: none of these changes what a program sees (no
  // register is selected, no report taken).
  uint8_t cmos(uint8_t index) const { return chip_.Peek(index, time_.Now()); }
  uint8_t selectedRtcIndex() const { return chip_.selectedIndex(); }
  // The RTC's interrupt line (IRQ8) as a level: register C's IRQF. No
  // interrupt controller is modelled, so nothing is called when it is raised.
  bool rtcInterruptRequested() const {
    return (cmos(rtc::kRegC) & rtc::kRegCInterruptRequest) != 0;
  }
  bool nmiMasked() const { return chip_.nmiMasked(); }
  bool interruptsEnabled() const { return interruptsEnabled_; }
  uint32_t tickCount() const { return bios_.tickCount(); }
  int64_t unreportedMidnights() const { return bios_.unreportedMidnights(); }
  std::chrono::year_month_day dosDate() const { return std::chrono::year_month_day{dos_.date()}; }
  std::optional<uint8_t> powerState() const { return power_.state(time_.Now()); }
  std::chrono::nanoseconds sincePowerOn() const { return time_.Now(); }

  // Faults, settable while the machine runs.
  void setUpdateFlagStuck(bool stuck) { chip_.SetUpdateFlagStuck(stuck); }
  void setClockStopped(bool stopped) { chip_.SetOscillatorStopped(time_.Now(), stopped); }
  void setDosRefusesDates(bool refuses) { dos_.SetRefusesDates(refuses); }
  void setDosRefusesTimes(bool refuses) { dos_.SetRefusesTimes(refuses); }
  // Loads the power manager with that state, or unloads it.
  void setPowerManager(std::optional<uint8_t> state) { power_.Install(state, time_.Now()); }
  void setPowerCycle(std::chrono::seconds cycle) { power_.SetCycle(cycle, time_.Now()); }

 private:
  MachineTime time_;
  RtcChip chip_;
  BiosTimeServices bios_;
  DosClock dos_;
  PowerManagerService power_;
  bool interruptsEnabled_ = true;
};

}  // namespace kronvel
