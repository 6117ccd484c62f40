// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "pc/pc.h"
#include "pc/time_source.h"
#include "report/report_model.h"
#include "report/runs/run_progress.h"

namespace kronvel::report {

// The computer the report runs on, as the program's entry has opened it.
struct HostReportMachine {
  Pc& pc;
  const TimeSource& realTime;  // monotonic: the true calendar's measure
  // The system clock as local time, read once before any test: the truth the
  // tests are judged against from then on.
  std::function<std::chrono::local_time<std::chrono::nanoseconds>()> localNow;
  bool systemClockWritable = false;
  ProfileSummary summary;  // "host", the firmware's name, its fields
};

// The power-on rollovers through the program's window on the computer's own
// RTC, on real time, each restored; Change DOS Date on only where the system
// clock is writable. The tests that switch a machine off, set a date outside
// the window or wait for midnights are rows "not run". `progress` hears how
// many rows run and about how long they take, then each as it finishes.
// Needs a QApplication. Throws std::runtime_error when the window system
// never paints the window.
Report RunHostReport(const HostReportMachine& machine, RunProgress* progress = nullptr);

}  // namespace kronvel::report
