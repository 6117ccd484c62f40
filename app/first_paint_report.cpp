// SPDX-License-Identifier: MIT
#include "first_paint_report.h"

#include <QWidget>
#include <chrono>
#include <cstdio>

#include "after_first_paint.h"

namespace kronvel {

// Prints the wall-clock time of a window's first paint when the environment asks for it. The clock
// is read inside the deferred callback, not when the watch is set.
void ReportFirstPaint(QWidget& window) {
  if (!qEnvironmentVariableIsSet(kFirstPaintReportVariable)) return;
  AfterFirstPaint(window, [] {
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(now.count()));
    std::fflush(stderr);
  });
}

}  // namespace kronvel
