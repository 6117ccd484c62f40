// SPDX-License-Identifier: MIT
#include "ui/main_window_host.h"

#include <QMetaObject>
#include <utility>

#include "emulated/machine_control.h"

namespace kronvel {

MainWindowHost::MainWindowHost(Pc& pc, MachineControl* machine, QStringList arguments,
                               Prepare prepare)
    : pc_(pc), machine_(machine), prepare_(std::move(prepare)) {
  Open(std::move(arguments));
}

MainWindowHost::~MainWindowHost() = default;

void MainWindowHost::Open(QStringList arguments) {
  window_ =
      std::make_unique<TForm1>(machine_ ? machine_->pc() : pc_, std::move(arguments), machine_);
  connect(window_.get(), &TForm1::MachineRestarted, this, [this] {
    reopening_ = true;
    // Later: the window's handler that powered the machine on is still running.
    QMetaObject::invokeMethod(this, &MainWindowHost::Reopen, Qt::QueuedConnection);
  });
  if (prepare_) prepare_(*window_);
}

void MainWindowHost::Reopen() {
  // A CMOS view open over the old window stays open over the new one, and
  // marks what the power-on changed.
  const std::optional<CmosBytes> viewed = window_->CmosViewAtRestart();
  // The old window frees the tick accumulator as it goes, so it goes first.
  window_.reset();
  ResetProgramState();
  Open({});
  reopening_ = false;
  window_->show();
  window_->activateWindow();
  if (viewed) window_->OpenCmosView(viewed);
  emit Reopened(*window_);
}

void MainWindowHost::ShowInFront() {
  if (reopening_) return;
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace kronvel
