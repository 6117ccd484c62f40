// SPDX-License-Identifier: MIT
#include "emulated/machine_time.h"

namespace kronvel {
namespace {

// The 8253/8254 timer's input clock, divided by 65536 per tick.
constexpr int64_t kTimerInputHz = 1193182;
constexpr int64_t kTimerDivisor = 65536;
constexpr int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

int64_t TimerTicksAt(std::chrono::nanoseconds sincePowerOn) {
  // floor(ns * 1193182 / (65536 * 1e9)), split so that no product overflows
  // 64 bits for centuries of machine time.
  const int64_t ns = sincePowerOn.count();
  const int64_t whole = (ns / kNanosPerSecond) * kTimerInputHz;
  const int64_t sub = ns % kNanosPerSecond;
  return whole / kTimerDivisor + ((whole % kTimerDivisor) * kNanosPerSecond + sub * kTimerInputHz) /
                                     (kTimerDivisor * kNanosPerSecond);
}

}  // namespace kronvel
