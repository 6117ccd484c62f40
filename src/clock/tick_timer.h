// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace kronvel {

// Keeps the real time of day in BIOS ticks while a rollover test has moved the
// machine's clocks: Mark takes the count as the base, every accumulating Read
// adds the ticks that really passed, Apply writes the count back.
class TTickTimer {
 public:
  uint32_t Ticks = 0;      // accumulated count, always within one day
  uint32_t LastTicks = 0;  // the whole count of the last sample (CX:DX)
  uint16_t LastLow = 0;    // its low word (DX)
  uint32_t Days = 0;       // whole days Ticks has passed since Mark

  // Samples the tick count; with Accumulate, adds the ticks elapsed since the
  // previous sample. A midnight report seen here is passed on to DOS.
  void Read(Pc& pc, bool Accumulate);
  // Samples without accumulating and takes the count as the new base.
  void Mark(Pc& pc);
  // Sets the BIOS tick count to Ticks.
  void Apply(Pc& pc);
};

}  // namespace kronvel
