// SPDX-License-Identifier: MIT
#include "emulated/power/power_manager_service.h"

#include <array>

#include "pc/services.h"

namespace kronvel {
namespace {

// The states the power manager accepts; others are refused and the state stays.
constexpr uint8_t kHighestState = 3;

// The order in which a power manager that changes by itself goes round.
constexpr std::array<uint8_t, 3> kCycle{power::kStateOff, power::kStateStd, power::kStateAdv};

// Position in the round: a state outside it (1) joins before Std.
int CyclePosition(uint8_t state) {
  for (int i = 0; i < static_cast<int>(kCycle.size()); ++i) {
    if (kCycle[i] >= state) return i;
  }
  return 0;
}

}  // namespace

PowerManagerService::PowerManagerService(std::optional<uint8_t> state, std::chrono::seconds cycle,
                                         std::chrono::seconds unload)
    : state_(state), cycle_(cycle) {
  if (unload.count() > 0) unloadAt_ = unload;
}

bool PowerManagerService::Loaded(std::chrono::nanoseconds now) const {
  return state_ && !(unloadAt_ && now >= *unloadAt_);
}

void PowerManagerService::Handle(Regs& regs, std::chrono::nanoseconds now) {
  if (!Loaded(now)) return;
  if (regs.ax == power::kInstallationCheck) {
    regs.bx = power::kInstalledSignature;
  } else if (regs.ax == power::kStateControl && regs.bh() == power::kGetState) {
    regs.setBl(StateAt(now));
  } else if (regs.ax == power::kStateControl && regs.bh() == power::kSetState) {
    if (regs.bl() <= kHighestState) {
      state_ = regs.bl();
      since_ = now;
    }
    regs.setBl(StateAt(now));  // the state in force: the caller can see a refusal
  }
}

std::optional<uint8_t> PowerManagerService::state(std::chrono::nanoseconds now) const {
  if (!Loaded(now)) return std::nullopt;
  return StateAt(now);
}

void PowerManagerService::Install(std::optional<uint8_t> state, std::chrono::nanoseconds now) {
  state_ = state;
  since_ = now;
  unloadAt_.reset();
}

void PowerManagerService::SetCycle(std::chrono::seconds cycle, std::chrono::nanoseconds now) {
  if (Loaded(now)) state_ = StateAt(now);
  since_ = now;
  cycle_ = cycle;
}

uint8_t PowerManagerService::StateAt(std::chrono::nanoseconds now) const {
  if (cycle_.count() <= 0) return *state_;
  const int64_t steps = (now - since_) / cycle_;
  if (steps == 0) return *state_;
  const bool inCycle = kCycle[CyclePosition(*state_)] == *state_;
  // A state outside the round reaches it at the first step.
  const int64_t position = CyclePosition(*state_) + (inCycle ? steps : steps - 1);
  return kCycle[position % static_cast<int64_t>(kCycle.size())];
}

}  // namespace kronvel
