// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "emulated/machine_profiles.h"
#include "emulated/machine_traits.h"
#include "pc/pc.h"
#include "pc/rtc_registers.h"

namespace kronvel {

// What a user does to the machine itself rather than through a program on it:
// choose the board, switch it off for a while, set its clock in the BIOS's
// setup. Each of these ends in a new power-on, so pc() is a new machine after
// it: whoever ran a program on the old one starts it afresh.
class MachineControl {
 public:
  using LocalSeconds = std::chrono::local_time<std::chrono::seconds>;

  virtual ~MachineControl() = default;

  virtual Pc& pc() = 0;
  virtual const MachineTraits& traits() const = 0;
  // The RTC chip's bytes as a look at the board would find them: nothing a
  // program on the machine sees changes (no port access, no register selected).
  virtual std::array<uint8_t, rtc::kCmosSize> CmosBytes() const = 0;

  // Off and on into that profile, the CMOS kept, as moving the battery-backed
  // chip to another board would.
  virtual void ChangeProfile(const MachineProfile& profile) = 0;
  // Off for `off` of machine time (negative counts as 0), then on again.
  virtual void PowerOffFor(std::chrono::nanoseconds off) = 0;
  // What the machine's setup answers to `date`: empty when it takes it,
  // otherwise its message, one line.
  virtual std::optional<std::string> SetupRefusal(std::chrono::year_month_day date) const = 0;
  // The BIOS setup: the RTC set to `when`, then the machine starts again as
  // leaving the setup does. Empty when done; otherwise the setup's refusal,
  // and nothing changed.
  virtual std::optional<std::string> SetRtcBySetup(LocalSeconds when) = 0;
  // The host's local date and time now, through the setup.
  virtual std::optional<std::string> SetToToday() = 0;
};

// The profile whose traits these are; null for a machine that single keys made.
const MachineProfile* RunningProfile(const MachineTraits& traits);

}  // namespace kronvel
