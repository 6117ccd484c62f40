// SPDX-License-Identifier: MIT
#include "ui/live_machine.h"

#include <QCheckBox>

#include "ui/confirm_dialog.h"
#include "ui/error_box.h"
#include "ui/help_requests.h"
#include "ui/main_window.h"

namespace kronvel {

// Decides whether a start request may go on, testing its conditions in a fixed order and stopping
// at the first that fails, before any later box can open. Without live machine data, or with a
// test already running, it agrees at once.
bool LiveMachineAllowsStart(TForm1& form) {
  LiveMachine* live = form.Live();
  // A request while a test runs only changes its seconds: nothing more is written.
  if (!live || SimActive) return true;
  if (const auto refusal = live->testRefusal ? live->testRefusal() : std::nullopt) {
    ShowErrorBox(&form, QStringLiteral("No test is started: ") + QString::fromStdString(*refusal));
    return false;
  }
  if (form.ChangeDos->isChecked() && !live->systemClockWritable) {
    ShowErrorBox(&form, kSystemClockRefused);
    return false;
  }
  // The flag is set before the question is asked, so a No counts too: the next request passes here
  // without asking the kernel or the user again.
  if (!live->inStepWarned && live->rtcKeptInStep && live->rtcKeptInStep()) {
    live->inStepWarned = true;
    const auto help = [] { OpenHelpTopic(QStringLiteral("Machine")); };
    if (AskConfirmation(&form, kRtcKeptInStepWarning, help) != ConfirmAnswer::kYes) return false;
  }
  return true;
}

}  // namespace kronvel
