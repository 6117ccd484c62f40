// SPDX-License-Identifier: MIT
#include "emulated/bios/tick_counter.h"

#include "pc/services.h"

namespace kronvel {
namespace {

constexpr int64_t kDay = bios::kTicksPerDay;

struct Position {
  int64_t count;
  int64_t midnights;
};

// The timer interrupt adds one and returns the count to 0 when it reaches a
// day. A count set at or beyond a day by function 01h goes to 0 at the next tick,
// with a midnight, as if it had just reached the day.
Position PositionAfter(int64_t base, int64_t ticks) {
  if (base < kDay) return {(base + ticks) % kDay, (base + ticks) / kDay};
  if (ticks == 0) return {base, 0};
  return {(ticks - 1) % kDay, 1 + (ticks - 1) / kDay};
}

}  // namespace

uint32_t TickCounter::CountAt(int64_t tick) const {
  return static_cast<uint32_t>(PositionAfter(baseCount_, tick - baseTick_).count);
}

int64_t TickCounter::MidnightsSinceSet(int64_t tick) const {
  return PositionAfter(baseCount_, tick - baseTick_).midnights;
}

int64_t TickCounter::TakeMidnights(int64_t tick) {
  const int64_t total = MidnightsSinceSet(tick);
  const int64_t pending = total - reported_;
  reported_ = total;
  return pending;
}

void TickCounter::Set(uint32_t count, int64_t tick) {
  baseCount_ = count;
  baseTick_ = tick;
  reported_ = 0;
}

}  // namespace kronvel
