// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <variant>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/pc.h"
#include "pc/rtc_registers.h"
#include "pc/time_source.h"

namespace kronvel::testing {

// Packed BCD of 0 to 99, as the tests expect the chip to hold it.
constexpr uint8_t ToBcd(unsigned value) {
  return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

inline MachineConfig Settings(std::string_view text) {
  auto parsed = ParseMachineConfig(text);
  if (auto* error = std::get_if<MachineConfigError>(&parsed)) {
    ADD_FAILURE() << error->message;
    return {};
  }
  return std::get<MachineConfig>(parsed);
}

// An emulated PC on virtual time, driven the way a program drives one: through
// its ports and interrupts. Powered on at virtual time 0; the RTC's updates
// then fall on every whole second.
struct EmulatedMachine {
  explicit EmulatedMachine(std::string_view settings) : config(Settings(settings)) {}
  explicit EmulatedMachine(const MachineConfig& machine) : config(machine) {}

  uint8_t Read(uint8_t index) {
    pc.out(kRtcIndexPort, index);
    return pc.in(kRtcDataPort);
  }
  void Write(uint8_t index, uint8_t value) {
    pc.out(kRtcIndexPort, index);
    pc.out(kRtcDataPort, value);
  }

  Regs Call(uint8_t vector, Regs regs) {
    pc.intr(vector, regs);
    return regs;
  }
  Regs Bios(uint8_t function, Regs regs = {}) {
    regs.setAh(function);
    return Call(kBiosTimeVector, regs);
  }
  Regs Dos(uint8_t function, Regs regs = {}) {
    regs.setAh(function);
    return Call(kDosVector, regs);
  }

  // Moves virtual time to `sincePowerOn`.
  void At(std::chrono::nanoseconds sincePowerOn) { time.advanceTo(sincePowerOn); }

  VirtualTimeSource time;
  MachineConfig config;
  EmulatedPc pc{time, config};
};

}  // namespace kronvel::testing
