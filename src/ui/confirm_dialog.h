// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;

namespace kronvel {

// The framework's confirmation box: question icon, caption "Confirm", the
// buttons "&Yes", "&No" and "&Help" in this order. Help runs `help` and leaves
// the box open; Esc and the close box answer No.
class TConfirmDialog : public QDialog {
  Q_OBJECT

 public:
  TConfirmDialog(const QString& text, std::function<void()> help, QWidget* owner = nullptr);

  QPushButton* YesButton = nullptr;
  QPushButton* NoButton = nullptr;
  QPushButton* HelpButton = nullptr;
};

enum class ConfirmAnswer { kYes, kNo };

// Shows the box modally and returns the answer.
ConfirmAnswer AskConfirmation(QWidget* owner, const QString& text, std::function<void()> help);

}  // namespace kronvel
