// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "pc/pc.h"

namespace kronvel {

// The power manager's interface on the DOS multiplex interrupt 2Fh, function
// group 54h: 5400h is the installation check, 5401h gets (BH = 0) or sets
// (BH = 1) the state in BL.
class PowerManagerService {
 public:
  // `state` unset: not installed. A nonzero `cycle` makes it move on by itself,
  // every `cycle` of machine time, through the states 0, 2, 3. A nonzero
  // `unload` unloads it at that machine time.
  PowerManagerService(std::optional<uint8_t> state, std::chrono::seconds cycle,
                      std::chrono::seconds unload = std::chrono::seconds{0});

  // Not installed, or any other function: every register stays as it was.
  void Handle(Regs& regs, std::chrono::nanoseconds now);

  std::optional<uint8_t> state(std::chrono::nanoseconds now) const;

  // Loads (with that state) or unloads the power manager; either way a pending
  // unload is dropped.
  void Install(std::optional<uint8_t> state, std::chrono::nanoseconds now);
  void SetCycle(std::chrono::seconds cycle, std::chrono::nanoseconds now);

 private:
  uint8_t StateAt(std::chrono::nanoseconds now) const;
  bool Loaded(std::chrono::nanoseconds now) const;

  std::optional<uint8_t> state_;
  std::chrono::nanoseconds since_{0};  // when state_ was last set
  std::chrono::seconds cycle_;
  std::optional<std::chrono::nanoseconds> unloadAt_;
};

}  // namespace kronvel
