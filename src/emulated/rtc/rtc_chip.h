// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "emulated/cmos/cmos_state.h"
#include "emulated/machine_traits.h"
#include "emulated/rtc/rtc_counting.h"
#include "emulated/rtc/rtc_updates.h"
#include "pc/rtc_registers.h"

namespace kronvel {

// What sets one compatible chip apart from another.
struct RtcChipModel {
  CenturyMode century = CenturyMode::kRam;
  DaylightSavingSpring spring = DaylightSavingSpring::kLastSundayOfApril;  // MC146818A
};

// An MC146818-compatible real-time clock with its CMOS RAM, behind the index
// and data ports. Its state is brought up to date lazily, at each data-port
// access, from the time since the last: the updates due (the counting
// registers, UF, AF) and the edges of the periodic tap (PF).
class RtcChip {
 public:
  // "The update cycle begins 244 us after UIP rises and takes 1984 us" (32.768
  // kHz time base); the registers show the new second when the cycle ends.
  static constexpr std::chrono::nanoseconds kUpdateLead = std::chrono::microseconds{244};
  static constexpr std::chrono::nanoseconds kUpdateCycle = std::chrono::microseconds{1984};
  // "The first update cycle begins one-half second later" after the divider
  // leaves reset.
  static constexpr std::chrono::nanoseconds kFirstUpdateAfterReset = std::chrono::milliseconds{500};

  // The chip at power-on shows `start`, BCD 24-hour, and its first update
  // completes one second later.
  RtcChip(std::chrono::local_time<std::chrono::seconds> start, RtcChipModel model);
  // The chip from its battery-backed state, at machine time 0 after `off`
  // without power: it has counted on meanwhile by its own rules.
  RtcChip(const RtcState& saved, RtcChipModel model, std::chrono::nanoseconds off);

  // The battery-backed state as of `now`, with no effect on the chip.
  RtcState Save(std::chrono::nanoseconds now) const;
  // Power off at `now` for `off`, then on again at machine time 0. The index
  // latch and the faults stay as they are.
  void PowerCycle(std::chrono::nanoseconds now, std::chrono::nanoseconds off);

  // Port 70h: bit 7 is the NMI mask, the rest selects the register.
  void Select(uint8_t indexPortByte);
  // Port 71h: the register selected last, until another index is written.
  uint8_t ReadData(std::chrono::nanoseconds now);
  void WriteData(std::chrono::nanoseconds now, uint8_t value);

  uint8_t selectedIndex() const { return index_; }
  bool nmiMasked() const { return nmiMasked_; }
  // What a read of `index` would give now, with no effect on the chip.
  uint8_t Peek(uint8_t index, std::chrono::nanoseconds now) const;
  // What a read of each byte would give now, with no effect on the chip: no
  // index selected, no flag of register C cleared.
  using Bytes = std::array<uint8_t, rtc::kCmosSize>;
  Bytes Snapshot(std::chrono::nanoseconds now) const;

  // Faults. A stuck flag keeps UIP reading 1 while the clock counts on. A
  // stopped oscillator counts no more and clears VRT (a dead battery).
  void SetUpdateFlagStuck(bool stuck) { updateFlagStuck_ = stuck; }
  void SetOscillatorStopped(std::chrono::nanoseconds now, bool stopped);

 private:
  void Restore(const RtcState& saved, std::chrono::nanoseconds off);
  void Sync(std::chrono::nanoseconds now);
  uint8_t Register(uint8_t index, std::chrono::nanoseconds now) const;
  void Store(uint8_t index, uint8_t value, std::chrono::nanoseconds now);
  // The century byte at the year's 99 -> 00, by the chip's design.
  void CarryCentury(int64_t centuries);
  // Keeps the divider chain's place across a stop and takes it up again.
  void ChainChanged(bool ran, std::chrono::nanoseconds now);

  int64_t UpdatesDueAt(std::chrono::nanoseconds now) const;
  bool PeriodicEdgeBetween(std::chrono::nanoseconds from, std::chrono::nanoseconds to) const;
  bool ChainRuns() const;
  bool Counting() const;
  bool UpdateInProgress(std::chrono::nanoseconds now) const;
  RtcDataMode Mode() const;
  RtcUpdateRules UpdateRules() const;

  std::array<uint8_t, rtc::kCmosSize> ram_{};
  RtcChipModel model_;
  uint8_t index_ = rtc::kRegD;
  bool nmiMasked_ = false;
  // Update k begins at phase_ + k seconds; applied_ is the last k accounted for.
  std::chrono::nanoseconds phase_;
  int64_t applied_ = 0;
  std::chrono::nanoseconds synced_{0};  // the instant the state was brought up to
  // Where in its second the divider chain stands while it does not run.
  std::chrono::nanoseconds heldPosition_{0};
  uint8_t flags_ = 0;          // register C's PF, AF and UF
  bool fallBackDone_ = false;  // this day's autumn daylight-saving change is made
  bool updateFlagStuck_ = false;
  bool oscillatorStopped_ = false;
};

}  // namespace kronvel
