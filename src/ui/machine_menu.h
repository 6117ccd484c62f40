// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kronvel {

// The help topics of the Machine menu's items.
inline const QString kProfileHelpTopic = QStringLiteral("MachineProfile");
inline const QString kPowerOffForHelpTopic = QStringLiteral("PowerOffFor");
inline const QString kBiosSetupHelpTopic = QStringLiteral("BiosSetup");
inline const QString kSetToTodayHelpTopic = QStringLiteral("SetToToday");

// The question before a change of profile, naming the profile chosen.
QString ProfileChangeQuestion(const QString& profile);

}  // namespace kronvel
