// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "emulated/bios/bios_time_services.h"
#include "emulated/cmos/cmos_state.h"
#include "emulated/dos/dos_clock.h"
#include "emulated/machine_config.h"
#include "emulated/machine_time.h"
#include "emulated/power/power_manager_service.h"
#include "emulated/rtc/rtc_chip.h"
#include "emulated/start_up_record.h"
#include "pc/pc.h"
#include "pc/time_source.h"

namespace kronvel {

// A longer time off than any battery lasts, within what machine time holds:
// the most a power cycle counts, and for a CMOS file saved longer ago, a new
// battery.
inline constexpr std::chrono::nanoseconds kLongestTimeOff = std::chrono::years{200};

// A PC/AT's clock hardware and firmware: the RTC chip at ports 70h/71h, the
// BIOS time services and tick count (INT 1Ah), the DOS clock (INT 21h) and the
// power manager (INT 2Fh). Its state is derived lazily from the time source.
// Powered on at construction; the time source must outlive it.
//
// Every power-on runs the start-up of a PC of its era: the BIOS's self test
// applies the machine's POST rule to the RTC, sets the tick count from the RTC
// time, and DOS boots and takes its date by the machine's DOS rule. Only the
// CMOS (CmosState) lasts over a power-off; RAM is rebuilt.
class EmulatedPc final : public Pc {
 public:
  // A machine with a new battery: the RTC shows `config.start` (the host's
  // local time when unset); its traits are the config's over the default profile.
  EmulatedPc(const TimeSource& time, const MachineConfig& config);
  // A machine switched off `off` ago with that CMOS (from a CMOS file): the
  // RTC has counted on its battery meanwhile, then the machine powers on as in
  // PowerCycle. The config's profile and keys, if any, replace the saved
  // machine's traits; its `start` sets the RTC as a user would in BIOS setup.
  EmulatedPc(const TimeSource& time, const MachineConfig& config, const CmosState& saved,
             std::chrono::nanoseconds off);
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

  // The CPU's share of machine time: the machine's time moves on by `spent`
  // from now, ahead of its time source if need be (the instructions a program
  // ran). The RTC, the tick count and DOS's clock all follow it.
  void elapse(std::chrono::nanoseconds spent) { time_.Elapse(spent); }

  // Switches the machine off for `off` (negative counts as 0) and on again:
  // the RTC counts on its battery by the chip's own rules (the century byte in
  // RAM is not carried, a stopped oscillator does not move, SET held stays
  // held), then the start-up runs. The time source does not move: machine time
  // starts again from 0 at the source's now.
  void PowerCycle(std::chrono::nanoseconds off);
  // The BIOS's setup saving the configuration, as on leaving it: on the line
  // that keeps a CRC of it (century at 37h), the CRC written anew.
  void SaveConfiguration();

  // The battery-backed side as of now, for the CMOS file.
  CmosState Cmos() const;
  const MachineTraits& traits() const { return traits_; }
  // Called after every change of the CMOS by a data-port write (a program's, or
  // the BIOS's or DOS's through the ports) and after each power-on.
  void setCmosObserver(std::function<void()> changed) { cmosChanged_ = std::move(changed); }

  // Inspection, for tests: none of these changes what a program sees (no
  // register is selected, no report taken).
  uint8_t cmos(uint8_t index) const { return chip_.Peek(index, time_.Now()); }
  // What a data-port read of that register would give at `sincePowerOn` (not
  // before now) if nothing else happened first.
  uint8_t cmosAt(uint8_t index, std::chrono::nanoseconds sincePowerOn) const {
    return chip_.Peek(index, std::max(sincePowerOn, time_.Now()));
  }
  uint8_t selectedRtcIndex() const { return chip_.selectedIndex(); }
  // Every byte of the chip as it stands, for a view of the CMOS: read without a
  // port access and without a bus cycle, so neither the index, nor register C's
  // flags, nor the time that update-in-progress is seen at moves.
  RtcChip::Bytes CmosBytes() const { return chip_.Snapshot(time_.Now()); }
  // The RTC's interrupt line (IRQ8) as a level: register C's IRQF. No
  // interrupt controller is modelled, so nothing is called when it is raised.
  bool rtcInterruptRequested() const {
    return (cmos(rtc::kRegC) & rtc::kRegCInterruptRequest) != 0;
  }
  bool nmiMasked() const { return chip_.nmiMasked(); }
  bool interruptsEnabled() const { return interruptsEnabled_; }
  uint32_t tickCount() const { return bios_.tickCount(); }
  int64_t unreportedMidnights() const { return bios_.unreportedMidnights(); }
  // The BIOS data area's midnight byte (40:70h): the report function 00h would give.
  uint8_t midnightByte() const { return bios_.midnightByte(); }
  std::chrono::year_month_day dosDate() const { return std::chrono::year_month_day{dos_.date()}; }
  std::optional<uint8_t> powerState() const { return power_.state(time_.Now()); }
  std::chrono::nanoseconds sincePowerOn() const { return time_.Now(); }
  // What the last power-on's self test and DOS boot did.
  const StartUpRecord& lastStartUp() const { return startUp_; }
  // Whether the configuration CRC at 32h-33h matches the configuration, on
  // the line that keeps one (century at 37h); true on every other machine.
  bool configCrcMatches() const;
  // The RTC's date bytes as the BIOS keeps them, the century at the machine's own byte.
  RtcDateBytes RtcDate() const;
  // Cmos() describes the machine's time, which a burst of polls runs ahead of
  // the time source by this much.
  std::chrono::nanoseconds aheadOfTimeSource() const { return time_.AheadOfSource(); }

  // Faults, settable while the machine runs.
  void setUpdateFlagStuck(bool stuck) { chip_.SetUpdateFlagStuck(stuck); }
  void setClockStopped(bool stopped) { chip_.SetOscillatorStopped(time_.Now(), stopped); }
  void setDosRefusesDates(bool refuses) { dos_.SetRefusesDates(refuses); }
  void setDosRefusesTimes(bool refuses) { dos_.SetRefusesTimes(refuses); }
  // Loads the power manager with that state, or unloads it.
  void setPowerManager(std::optional<uint8_t> state) { power_.Install(state, time_.Now()); }
  void setPowerCycle(std::chrono::seconds cycle) { power_.SetCycle(cycle, time_.Now()); }

 private:
  // The faults the settings ask for, then the start-up.
  void SetFaultsAndPowerOn();
  void PowerOn();

  MachineConfig config_;
  MachineTraits traits_;
  MachineTime time_;
  RtcChip chip_;
  BiosTimeServices bios_;
  DosClock dos_;
  PowerManagerService power_;
  bool interruptsEnabled_ = true;
  StartUpRecord startUp_;
  std::function<void()> cmosChanged_;
};

}  // namespace kronvel
