// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "emulated/machine_traits.h"
#include "pc/rtc_registers.h"

namespace kronvel {

// What the RTC keeps on its battery while the machine is off: the CMOS RAM
// with the time registers and registers A-D as the chip holds them, register
// C's flags, and where the divider chain stands in its second.
struct RtcState {
  std::array<uint8_t, rtc::kCmosSize> ram{};
  // From the instant the state describes to the next update cycle's begin,
  // while the chain runs: more than 0, at most a second.
  std::chrono::nanoseconds untilUpdate{std::chrono::seconds{1}};
  // Where in its second the chain stands while it does not run: 0 up to a second.
  std::chrono::nanoseconds heldPosition{0};
  uint8_t flags = 0;               // register C's PF, AF and UF
  bool fallBackDone = false;       // this day's autumn daylight-saving change is made
  bool oscillatorStopped = false;  // a dead crystal or battery: nothing counts

  friend bool operator==(const RtcState&, const RtcState&) = default;
};

// The machine's battery-backed side as of one instant: the chip, and which
// machine it is (the profile is part of the CMOS, so a machine stays the
// machine it was).
struct CmosState {
  RtcState rtc;
  MachineTraits traits;

  friend bool operator==(const CmosState&, const CmosState&) = default;
};

}  // namespace kronvel
