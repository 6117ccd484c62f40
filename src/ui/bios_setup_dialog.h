// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QDateTimeEdit;
class QPushButton;

namespace kronvel {

// "BIOS Setup": the date and time a user types into the real-time clock, as
// in the BIOS's setup screen. OK asks `refusal` first: a date the machine's
// setup would not take is answered with its message, and the box stays open.
class TBiosSetupDialog : public QDialog {
  Q_OBJECT

 public:
  using LocalSeconds = std::chrono::local_time<std::chrono::seconds>;
  using Refusal = std::function<std::optional<std::string>(LocalSeconds)>;

  TBiosSetupDialog(LocalSeconds start, Refusal refusal, std::function<void()> help,
                   QWidget* owner = nullptr);

  LocalSeconds Chosen() const;
  void SetChosen(LocalSeconds value);

  QDateTimeEdit* DateTime = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

 private:
  void TryAccept();

  Refusal refusal_;
};

// The box that shows a setup's refusal: warning icon, caption "BIOS Setup".
void ShowSetupRefusal(QWidget* owner, const std::string& refusal);

// Shows the box modally; empty when the user cancels.
std::optional<TBiosSetupDialog::LocalSeconds> AskSetupDateTime(QWidget* owner,
                                                               TBiosSetupDialog::LocalSeconds start,
                                                               TBiosSetupDialog::Refusal refusal,
                                                               std::function<void()> help);

}  // namespace kronvel
