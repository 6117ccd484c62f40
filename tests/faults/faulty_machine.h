// SPDX-License-Identifier: MIT
#pragma once

#include <QCheckBox>
#include <QStringList>
#include <chrono>
#include <cstdint>

#include "emulated/emulated_pc.h"
#include "form_fixture.h"
#include "pc/rtc_registers.h"
#include "pc/time_source.h"
#include "true_clock.h"

namespace kronvel::testing {

// Counts the update-in-progress polls, register A selected at the index port,
// on their way to the emulated PC.
class PollCountingPc final : public Pc {
 public:
  explicit PollCountingPc(Pc& machine) : machine_(machine) {}

  uint8_t in(uint16_t port) override { return machine_.in(port); }
  void out(uint16_t port, uint8_t value) override {
    if (port == kRtcIndexPort && (value & rtc::kIndexMask) == rtc::kRegA) ++polls;
    machine_.out(port, value);
  }
  void disableInterrupts() override { machine_.disableInterrupts(); }
  void enableInterrupts() override { machine_.enableInterrupts(); }
  void nop() override { machine_.nop(); }
  void shortJump() override { machine_.shortJump(); }
  void intr(uint8_t vector, Regs& regs) override { machine_.intr(vector, regs); }

  int64_t polls = 0;

 private:
  Pc& machine_;
};

// The program on an emulated PC with faults, on virtual time, with the true
// date and time the machine should show once a test is over.
class FaultyMachine {
 public:
  explicit FaultyMachine(const MachineConfig& config)
      : config_(config),
        pc_(time_, config),
        counting_(pc_),
        truth_(pc_, pc_.traits().midnight),
        form_(counting_) {
    form_.ShowAndPaint();
  }

  EmulatedPc& pc() { return pc_; }
  PollCountingPc& counting() { return counting_; }
  TForm1& form() { return *form_; }
  VirtualTimeSource& time() { return time_; }

  void Seconds(int count) {
    for (int i = 0; i < count; ++i) {
      time_.advance(std::chrono::seconds{1});
      form_.Tick();
    }
  }

  // A whole rollover test by the menu, `seconds` long, then the restore tick.
  void TestFor(int seconds, bool changeDos) {
    form_->ChangeDos->setChecked(changeDos);
    form_->Simulate1->trigger();
    Seconds(seconds);
    form_->Restore1->trigger();
    Seconds(1);
  }

  // DOS's distance from the true date and time, read without touching the machine.
  std::chrono::nanoseconds DosOff() const {
    return model::DosNow(pc_, pc_.traits().midnight) - truth_.Now(pc_);
  }
  // The RTC's time of day less DOS's, in whole seconds.
  std::chrono::seconds RtcOff() const {
    using namespace std::chrono;
    return model::RtcTimeOfDay(pc_) -
           duration_cast<seconds>(model::DosNow(pc_, pc_.traits().midnight) % days{1});
  }

 private:
  MachineConfig config_;
  VirtualTimeSource time_;
  EmulatedPc pc_;
  PollCountingPc counting_;
  model::TrueClock truth_;
  Form form_;
};

inline MachineConfig At(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  using namespace std::chrono;
  MachineConfig config;
  config.start = local_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
                 seconds{second};
  return config;
}

}  // namespace kronvel::testing
