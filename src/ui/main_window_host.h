// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "ui/main_window.h"

namespace kronvel {

class MachineControl;
class Pc;

// The program's main window over its machine. When the Machine menu powers the
// machine on again, the program starts afresh on it as it would on a real PC:
// the window goes, the program's state is put back to its start, and a new
// window opens on the new machine, without the start's arguments.
class MainWindowHost final : public QObject {
  Q_OBJECT

 public:
  // Called for every window, before it is shown.
  using Prepare = std::function<void(TForm1&)>;

  // `machine` may be null: a machine no one can switch off, and no Machine menu.
  MainWindowHost(Pc& pc, MachineControl* machine, QStringList arguments, Prepare prepare = {});
  ~MainWindowHost() override;

  TForm1& window() const { return *window_; }

  // Restores, raises and activates the window; a window that has powered the
  // machine on again is gone, and the next one opens in front anyway.
  void ShowInFront();

 signals:
  // A new window is open after a power-on from the Machine menu.
  void Reopened(TForm1& window);

 private:
  void Open(QStringList arguments);
  void Reopen();

  Pc& pc_;
  MachineControl* machine_;
  Prepare prepare_;
  std::unique_ptr<TForm1> window_;
  bool reopening_ = false;  // the window is done, the next not yet open
};

}  // namespace kronvel
