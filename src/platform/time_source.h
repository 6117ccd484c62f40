#pragma once

#include <chrono>

namespace kronvel {

// A monotonic clock the emulated machine derives all of its state from.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual std::chrono::nanoseconds now() const = 0;
};

// Real time for the program.
class SteadyTimeSource final : public TimeSource {
 public:
  std::chrono::nanoseconds now() const override {
    return std::chrono::steady_clock::now().time_since_epoch();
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
