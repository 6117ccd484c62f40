// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/time_source.h"
#include "report/verdicts/clock_reading.h"

namespace kronvel {
class TForm1;
}

namespace kronvel::report {

// The rows of the clock grids.
enum class GridRow { kDos = 1, kRtc = 2, kBios = 3 };

// The program's main window on an emulated PC on virtual time, used through
// its controls as a user would: the window system's first paint, the
// selectors, the check boxes, the menu and the buttons. Time moves only when
// told, and each move ends in one tick of the window's timer. One session at a
// time: the window's state is the process's.
class WindowSession {
 public:
  explicit WindowSession(const MachineConfig& config);
  // The window on the caller's machine on real time: each Tick waits its time
  // out with the event loop running, so that the window system and the
  // process's signals are heard meanwhile.
  WindowSession(Pc& pc, const TimeSource& realTime);
  // The window on a caller's machine on the caller's virtual time (a fake
  // computer's): each Tick moves it on.
  WindowSession(Pc& pc, VirtualTimeSource& time);
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;
  // Closes the window, as the user ends the program.
  ~WindowSession();

  // Shows the window and lets the window system ask for its first paint, which
  // loads the tests; false when it never asks.
  bool ShowAndPaint();

  void ChooseTest(int item);
  void ChooseSecondsOut(int item);
  void SetChangeDosDate(bool checked);
  void SetYear2000Correction(bool checked);
  void SetReadBios(bool checked);
  // Test > Simulate: the menu item, which never asks about the power manager.
  void Simulate();
  void Restore();

  // `wait` passes, then the timer ticks once.
  void Tick(std::chrono::nanoseconds wait);

  // What a row of the date and time grids shows.
  ClockReading Shows(GridRow row) const;
  // DOS as the last tick read it, with its hundredths.
  ClockReading DosAsRead() const;

  // The time that has passed outside the machine since it powered on: the
  // virtual time source's. The machine's own time may run a little ahead of
  // it during a burst of bus cycles.
  std::chrono::nanoseconds Now() const {
    return external_ ? external_->now() : real_ ? real_->now() : time_.now();
  }
  EmulatedPc& Machine() { return *emulated_; }
  // How far the RTC's scale is ahead of DOS's local time (UTC on most Linux PCs).
  std::chrono::seconds RtcAheadOfLocalTime() const { return pc_.rtcAheadOfLocalTime(); }
  // The emulated machine, none on the caller's machine.
  EmulatedPc* Emulated() { return emulated_.get(); }
  TForm1& Window() { return *form_; }

 private:
  void CreateWindow();

  VirtualTimeSource time_;
  std::unique_ptr<EmulatedPc> emulated_;  // none on the caller's machine
  Pc& pc_;
  const TimeSource* real_ = nullptr;
  VirtualTimeSource* external_ = nullptr;
  std::unique_ptr<TForm1> form_;
};

}  // namespace kronvel::report
