// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <chrono>

namespace kronvel {

// A monotonic clock the emulated machine derives all of its state from.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual std::chrono::nanoseconds now() const = 0;
};

// Real time for the program: the host's time since its boot, which goes on
// while the host sleeps (as a PC's RTC would) and no setting of the host's
// clock moves.
class SteadyTimeSource final : public TimeSource {
 public:
  std::chrono::nanoseconds now() const override {
    timespec t{};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return std::chrono::seconds{t.tv_sec} + std::chrono::nanoseconds{t.tv_nsec};
  }
};

// Virtual time for tests: it moves only when told to.
class VirtualTimeSource final : public TimeSource {
 public:
  std::chrono::nanoseconds now() const override { return now_; }
  void advance(std::chrono::nanoseconds step) { now_ += step; }
  void advanceTo(std::chrono::nanoseconds instant) {
    if (instant > now_) now_ = instant;
  }

 private:
  std::chrono::nanoseconds now_{0};
};

}  // namespace kronvel
