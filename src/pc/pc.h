// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>

#include "pc/regs.h"

namespace kronvel {

// I/O ports of the PC/AT real-time clock.
inline constexpr uint16_t kRtcIndexPort = 0x70;
inline constexpr uint16_t kRtcDataPort = 0x71;

// Software interrupt vectors the program calls.
inline constexpr uint8_t kBiosTimeVector = 0x1A;
inline constexpr uint8_t kDosVector = 0x21;
inline constexpr uint8_t kMultiplexVector = 0x2F;

// The machine as a PC program sees it: I/O ports, the interrupt-enable flag,
// the pauses a program makes between port accesses, and software interrupts.
// The clock layer talks to nothing else.
class Pc {
 public:
  virtual ~Pc();

  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;

  virtual void disableInterrupts() = 0;  // CLI
  virtual void enableInterrupts() = 0;   // STI

  // One no-operation instruction (NOP).
  virtual void nop() = 0;
  // A short jump to the next instruction (JMP $+2): the classic I/O recovery delay.
  virtual void shortJump() = 0;

  // INT vector with the given registers; the service leaves its results in them.
  virtual void intr(uint8_t vector, Regs& regs) = 0;

  // How far the RTC's own time scale is ahead of the local time DOS keeps,
  // now. None on a PC of the era, whose RTC keeps local time; a Linux PC's
  // RTC usually keeps UTC. The true time goes back onto the RTC in its scale.
  virtual std::chrono::seconds rtcAheadOfLocalTime() const { return {}; }
};

}  // namespace kronvel
