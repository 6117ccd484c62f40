// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <optional>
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
  // The RTC's scale as a key ("utc", "local") and where it was read.
  std::string rtcScale;
  std::string rtcScaleFrom;
  // Why no test may run because its true date could not be put back; and
  // the system clock's true time put on the RTC in its scale, in phase, its
  // century byte with it: the restore of the rows the window does not run.
  std::function<std::optional<std::string>()> testRefusal;
  std::function<bool()> putTrueTimeOnRtc;
  // A fake computer's virtual time, for a test: the window's ticks move it on
  // instead of waiting on real time.
  VirtualTimeSource* virtualTime = nullptr;
};

// The power-on rollovers through the program's window on the computer's own
// RTC, on real time, each restored; Change DOS Date on only where the system
// clock is writable. The tests that switch a machine off, set a date outside
// the window or wait for midnights are rows "not run". Then the RTC passes
// 2099-12-31 and 2100-02-28 with the power on, set and read at its ports and
// read through the driver, each restored. `progress` hears how many rows run
// and about how long they take, then each as it finishes. Needs a
// QApplication. Throws std::runtime_error when the window system never paints
// the window, and, before anything is written, when a test could not put the
// true date back.
Report RunHostReport(const HostReportMachine& machine, RunProgress* progress = nullptr);

}  // namespace kronvel::report
