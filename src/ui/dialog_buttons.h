// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace kronvel {

// The row of buttons the Machine menu's boxes end with: `ok` (the default),
// Cancel and Help, right-aligned. Cancel rejects; Help runs `help` and leaves
// the box open. What OK does is the box's own.
struct DialogButtons {
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* help = nullptr;
  QHBoxLayout* row = nullptr;
};

DialogButtons MakeDialogButtons(QDialog& dialog, const QString& ok, std::function<void()> help);

}  // namespace kronvel
