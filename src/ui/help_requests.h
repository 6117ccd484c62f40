#pragma once

#include <QString>
#include <cstdint>

namespace kronvel {

// The application's help file name, set once by the entry before any window exists.
void SetHelpFile(const QString& fileName);
QString HelpFile();

// The application's two help operations on its help file; the owner window of
// every request is the main window.
void OpenHelpTopic(const QString& topic);
void OpenHelpContext(uint32_t context);

}  // namespace kronvel
