// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "emulated/bios/tick_counter.h"
#include "emulated/machine_time.h"
#include "emulated/machine_traits.h"
#include "pc/pc.h"
#include "pc/service_handlers.h"

namespace kronvel {

// The BIOS time-of-day services, interrupt 1Ah functions 00h-07h. The RTC
// functions reach the chip through the machine's own ports, as any program
// does, so they move the index latch; each leaves the register it touched last
// selected (see docs/emulated-pc.md).
class BiosTimeServices final : public BiosTimeHandlers {
 public:
  // The BIOS's own bound on its update-in-progress wait: at a bus cycle a poll,
  // about 5 ms, over twice the longest time UIP stays up.
  static constexpr int kUpdateWaitPolls = 5000;
  // What the line with its century at 37h reports for a configuration CRC
  // that does not match, asking for the setup to be run.
  static constexpr uint16_t kPostErrorConfigCrc = 162;

  BiosTimeServices(Pc& machine, MachineTime& time, const MachineTraits& traits);

  // Power-on: the self test applies the machine's POST rule to the RTC's date
  // (when the clock runs), then the tick count is set from the RTC's time of
  // day (0 when the clock does not run).
  void PowerOn();
  // The setup saving the configuration: on a machine that keeps a CRC of it
  // (century at 37h), the CRC at 32h-33h written anew; elsewhere nothing.
  void SaveConfiguration();
  // The error the last self test reported, 0 for none.
  uint16_t postError() const { return postError_; }
  // Functions other than 00h-07h leave the registers as they are.
  using BiosTimeHandlers::Handle;

  uint32_t tickCount() const { return ticks_.CountAt(TimerTicksAt(time_.Now())); }
  int64_t unreportedMidnights() const {
    return ticks_.UnreportedMidnightsAt(TimerTicksAt(time_.Now()));
  }
  // The midnight byte of the BIOS data area (40:70h) as the timer leaves it:
  // what function 00h would return in AL, without taking the report.
  uint8_t midnightByte() const { return MidnightByte(unreportedMidnights()); }

 private:
  void SelfTest();
  // The year-range rule: every date byte below its field's smallest value
  // raised to it, with SET on while the bytes are written.
  void RaiseToSmallestValues(uint8_t regB);
  uint16_t ConfigCrc();
  bool ConfigCrcMatches();
  uint8_t MidnightByte(int64_t midnights) const;
  void ReadTickCount(Regs& regs) override;
  void SetTickCount(Regs& regs) override;
  void ReadRtcTime(Regs& regs) override;
  void SetRtcTime(Regs& regs) override;
  void ReadRtcDate(Regs& regs) override;
  void SetRtcDate(Regs& regs) override;
  void SetAlarm(Regs& regs) override;
  void ResetAlarm(Regs& regs) override;

  uint8_t ReadCmos(uint8_t index);
  void WriteCmos(uint8_t index, uint8_t value);
  // Waits out an update in progress, then checks the clock runs; `regB` is
  // register B as the check found it.
  bool ClockRuns(uint8_t& regB);

  Pc& machine_;
  MachineTime& time_;
  PostRule post_;
  CenturyMode century_;
  uint8_t centuryByte_;  // where this machine's BIOS keeps the century
  BiosDateRead dateRead_;
  MidnightReport report_;
  TickCounter ticks_{0, 0};
  uint16_t postError_ = 0;
};

}  // namespace kronvel
