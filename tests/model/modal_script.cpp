// SPDX-License-Identifier: MIT
#include "modal_script.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <set>

#include "ui/confirm_dialog.h"

namespace kronvel::model {
namespace {

// The modal windows that a script has taken on; the guard leaves them alone.
std::set<QWidget*>& Claimed() {
  // One set shared by the scripts and the guard. The pointers serve as keys and own nothing.
  static std::set<QWidget*> claimed;
  return claimed;
}

// Long against the scripts' immediate answers, short against a test's run.
constexpr int kGuardIntervalMs = 500;

}  // namespace

// A zero interval fires whenever an event loop is idle, the modal window's own loop included, so
// the script must exist before the call that opens the window.
ModalScript::ModalScript(Kind kind, Answer answer)
    : kind_(std::move(kind)), answer_(std::move(answer)) {
  poll_.setInterval(0);
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !kind_(modal) || Claimed().count(modal)) return;
    // Stopped before the answer runs, since the answer may spin the event loop again and must not
    // be entered twice.
    poll_.stop();
    seen_ = true;
    Claimed().insert(modal);
    answer_(modal);
    // The window may be gone by now; the address is released so that a later window there is not
    // taken for claimed.
    Claimed().erase(modal);
  });
  poll_.start();
}

ModalScript::~ModalScript() = default;

UnexpectedModalGuard::UnexpectedModalGuard(std::function<void(const QString&)> report) {
  poll_.setInterval(kGuardIntervalMs);
  QObject::connect(&poll_, &QTimer::timeout, [this, report = std::move(report)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || Claimed().count(modal)) {
      unclaimed_ = nullptr;
      return;
    }
    // On a loaded machine this timer can be overdue when a box opens and run
    // before the script that waits for the box: only a box still unclaimed at
    // the next poll, a whole interval later, is one that no script expects.
    if (unclaimed_ != modal) {
      unclaimed_ = modal;
      return;
    }
    report(QStringLiteral("an unexpected modal window \"%1\" (%2) opened")
               .arg(modal->windowTitle(), QString::fromLatin1(modal->metaObject()->className())));
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  poll_.start();
}

bool IsConfirmation(QWidget* window) {
  return qobject_cast<TConfirmDialog*>(window) != nullptr;
}

bool IsErrorBox(QWidget* window) {
  return qobject_cast<QMessageBox*>(window) != nullptr &&
         window->objectName() == QLatin1String("ErrorBox");
}

}  // namespace kronvel::model
