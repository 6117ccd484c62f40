#pragma once

#include <QString>
#include <cstdint>

namespace kronvel {

// The application's two help operations on its help file; the owner window of
// every request is the main window.
void OpenHelpTopic(const QString& topic);
void OpenHelpContext(uint32_t context);

}  // namespace kronvel
