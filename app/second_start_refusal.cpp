// SPDX-License-Identifier: MIT
#include "second_start_refusal.h"

namespace kronvel {

// Joins up to three paragraphs with blank lines: the advice, the runtime folder's explanation only
// when `runtimeFolder` is false, and the caller's line last.
QString SecondStartRefusal(const std::string& message, bool runtimeFolder) {
  QString text = QStringLiteral(
      "Kronvel is already running on this machine. Switch to its window from the taskbar or "
      "the window list (Alt+Tab), or close it and start Kronvel again.");
  if (!runtimeFolder) {
    text += QStringLiteral(
        "\n\nThis start could not ask it to come to the front: the session has no runtime "
        "folder (XDG_RUNTIME_DIR). A desktop login sets one; starting Kronvel from the "
        "desktop's menu, or from a terminal of the desktop, gives it that folder.");
  }
  // fromStdString decodes UTF-8, so `message` must be in it; an empty one leaves the text ending
  // in two newlines.
  return text + QStringLiteral("\n\n") + QString::fromStdString(message);
}

}  // namespace kronvel
