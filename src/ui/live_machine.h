// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace kronvel {

class TForm1;

// What the window must respect when its machine is the computer itself: the
// system clock of a running system is set only where the user allowed it,
// and a kernel that keeps the RTC in step may overwrite a test's date.
struct LiveMachine {
  bool systemClockWritable = false;
  std::function<bool()> rtcKeptInStep;  // the kernel's 11-minute mode, asked when needed
  bool inStepWarned = false;            // the warning is given once a run
  // Why a test could not put the true date back, asked before each start:
  // then none starts, and the box says why.
  std::function<std::optional<std::string>()> testRefusal;
};

inline const QString kSystemClockRefused = QStringLiteral(
    "Change DOS Date would set this computer's system clock to the test date, which breaks "
    "certificates, builds and timers of the running system; it is allowed only with "
    "KRONVEL_MACHINE=machine=host,system-clock=writable");
inline const QString kRtcKeptInStepWarning = QStringLiteral(
    "The kernel keeps this computer's RTC in step with its synchronised system clock "
    "(the 11-minute mode) and can overwrite the test date during the test. Start the test?");

// Before a start request on a live machine writes anything: false when the
// request is refused or the user declines, each with its box shown.
bool LiveMachineAllowsStart(TForm1& form);

}  // namespace kronvel
