// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace kronvel {

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, a logout), turned
// into a Qt signal on the event loop: the handler only writes the signal's
// number to a pipe, which is all a signal handler may safely do. One instance,
// for the program's whole run.
class EndingSignals final : public QObject {
  Q_OBJECT

 public:
  EndingSignals();
  ~EndingSignals() override;

  // The first ending signal received, 0 for none.
  int received() const { return received_; }
  // The exit code a shell shows for a program ended by that signal.
  static int ExitCodeFor(int signal) { return 128 + signal; }

 signals:
  // Once, for the first one; later ones are taken and ignored.
  void Received(int signal);

 private:
  void Read();

  std::unique_ptr<QSocketNotifier> notifier_;
  int received_ = 0;
};

}  // namespace kronvel
