// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kronvel {

// The BIOS's count of timer ticks since midnight and its midnight report, kept
// as a base and derived from the timer's tick number: the timer interrupt's
// work is done lazily, when the count is looked at.
class TickCounter {
 public:
  TickCounter(uint32_t count, int64_t tick) : baseCount_(count), baseTick_(tick) {}

  uint32_t CountAt(int64_t tick) const;
  // Midnights passed since the count was last read or set.
  int64_t UnreportedMidnightsAt(int64_t tick) const { return MidnightsSinceSet(tick) - reported_; }
  // Reading the count takes the report with it (function 00h).
  int64_t TakeMidnights(int64_t tick);
  // Setting the count clears the report (function 01h).
  void Set(uint32_t count, int64_t tick);

 private:
  int64_t MidnightsSinceSet(int64_t tick) const;

  uint32_t baseCount_;
  int64_t baseTick_;
  int64_t reported_ = 0;
};

}  // namespace kronvel
