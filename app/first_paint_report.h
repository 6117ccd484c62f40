// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

namespace kronvel {

// Set (to anything) in the environment, this makes a window print one line to
// stderr once its first paint has reached the window system:
//   first-paint <microseconds since the Unix epoch>
// so that a start-up measurement can tell when the window was first on view.
inline constexpr const char* kFirstPaintReportVariable = "KRONVEL_REPORT_FIRST_PAINT";

// Watches `window` for its first paint when the variable is set; otherwise
// installs nothing, so an ordinary start pays only the one look-up.
void ReportFirstPaint(QWidget& window);

}  // namespace kronvel
