// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "pc/time_source.h"

namespace kronvel {

// The machine's own time since power-on. It follows the time source, except
// that back-to-back data-port accesses each take a bus cycle: a program that
// polls the RTC sees the clock move on even when the source stands still (virtual
// time) or is far faster than an AT's ISA bus (real time). Once the source
// catches up the two agree again, so the machine never drifts. A CPU running a
// program moves it on the same way, by the time its instructions took.
class MachineTime {
 public:
  // One ISA bus I/O cycle of an 8 MHz AT, roughly.
  static constexpr std::chrono::nanoseconds kBusCycle = std::chrono::microseconds{1};

  explicit MachineTime(const TimeSource& source) : source_(source), powerOn_(source.now()) {}

  // Power-on again: machine time starts from 0 at the source's now.
  void Restart() {
    powerOn_ = source_.now();
    busFree_ = std::chrono::nanoseconds{0};
  }

  std::chrono::nanoseconds Now() const { return std::max(source_.now() - powerOn_, busFree_); }
  // How far a burst of polls has run the machine ahead of the source.
  std::chrono::nanoseconds AheadOfSource() const {
    return std::max(busFree_ - (source_.now() - powerOn_), std::chrono::nanoseconds{0});
  }

  // The machine's time moves on by `spent` (not below 0) from now, whatever the source does.
  void Elapse(std::chrono::nanoseconds spent) {
    busFree_ = Now() + std::max(spent, std::chrono::nanoseconds{0});
  }

  // The instant a data-port access happens at; the next one comes a cycle later.
  std::chrono::nanoseconds BusCycle() {
    const std::chrono::nanoseconds start = Now();
    busFree_ = start + kBusCycle;
    return start;
  }

 private:
  const TimeSource& source_;
  std::chrono::nanoseconds powerOn_;
  std::chrono::nanoseconds busFree_{0};
};

// The system timer's ticks (1193182/65536 Hz) since power-on.
int64_t TimerTicksAt(std::chrono::nanoseconds sincePowerOn);

}  // namespace kronvel
