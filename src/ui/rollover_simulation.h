// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kronvel {

// The two steps of a tick that carry out a pending start or restore of a
// rollover test. They reach the window's controls and machine through Form1.
void StartSimulation();
void EndSimulation();

// The texts the simulation shows the user.
inline const QString kPowerWarning =
    QStringLiteral("Warning Power.exe activated can change DOS date");
inline const QString kNoTestChosen =
    QStringLiteral("No test is selected; select the test to be performed from the list");

// The help context of the power warning's Help button.
inline constexpr unsigned kPowerWarningHelpContext = 1;

}  // namespace kronvel
