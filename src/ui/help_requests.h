// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

namespace kronvel {

class HelpEngine;

// The application's help file name, set once by the entry before any window exists.
void SetHelpFile(const QString& fileName);
QString HelpFile();

// The application's two help operations on its help file; the owner window of
// every request is the main window. Neither shows a message of its own: what
// the user sees when help fails comes from the help engine.
void OpenHelpTopic(const QString& topic);
void OpenHelpContext(uint32_t context);

// Replaces the help engine the two operations call (tests record the calls);
// null puts back the program's own engine, the help viewer.
void SetHelpEngine(HelpEngine* engine);

}  // namespace kronvel
