// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "form_fixture.h"
#include "pc/time_source.h"
#include "tracing_pc.h"

namespace kronvel::testing {

// A local date and time for the emulated machine's power-on.
inline std::chrono::local_time<std::chrono::seconds> At(int year, unsigned month, unsigned day,
                                                        int hour, int minute, int second) {
  using namespace std::chrono;
  return local_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
         seconds{second};
}

// The main window on the emulated PC, on virtual time that moves only when a
// test lets it: each Second() lets one second pass and delivers one tick. The
// window's machine operations are traced on their way to the emulated PC.
class EmulatedForm {
 public:
  explicit EmulatedForm(MachineConfig config, QStringList arguments = {})
      : pc_(time_, config), tracing_(pc_), form_(tracing_, std::move(arguments)) {}

  EmulatedPc& pc() { return pc_; }
  TracingPc& trace() { return tracing_; }
  VirtualTimeSource& time() { return time_; }
  Form& form() { return form_; }
  TForm1* operator->() { return form_.operator->(); }

  void Second() { After(std::chrono::seconds{1}); }
  void After(std::chrono::nanoseconds wait) {
    time_.advance(wait);
    form_.Tick();
  }

 private:
  VirtualTimeSource time_;
  EmulatedPc pc_;
  TracingPc tracing_;
  Form form_;
};

}  // namespace kronvel::testing
