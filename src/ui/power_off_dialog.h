// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <chrono>
#include <functional>
#include <optional>

class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kronvel {

// "Power Off For": how long the machine stays switched off, from a few fixed
// times or a number of minutes. Help runs `help` and leaves the box open.
class TPowerOffDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMostMinutes = 100 * 365 * 24 * 60;  // a century of days

  explicit TPowerOffDialog(std::function<void()> help, QWidget* owner = nullptr);

  // The time chosen now.
  std::chrono::minutes Chosen() const;

  QRadioButton* OneMinute = nullptr;
  QRadioButton* OneHour = nullptr;
  QRadioButton* OneDay = nullptr;
  QRadioButton* OneYear = nullptr;
  QRadioButton* Minutes = nullptr;
  QSpinBox* MinutesCount = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;
};

// Shows the box modally; empty when the user cancels.
std::optional<std::chrono::minutes> AskPowerOffTime(QWidget* owner, std::function<void()> help);

}  // namespace kronvel
