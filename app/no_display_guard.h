// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kronvel {

// Watches the window framework's start-up: when it cannot reach a display, the
// program says so in one line with a way to get one and exits with
// kNoDisplayExitCode, instead of the framework's abort. Messages the framework
// gave while starting are passed on once it has started.
class NoDisplayGuard {
 public:
  static constexpr int kNoDisplayExitCode = 1;

  NoDisplayGuard();
  ~NoDisplayGuard();
  NoDisplayGuard(const NoDisplayGuard&) = delete;
  NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;

  // The line printed when there is no display.
  static QString Message();

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  QtMessageHandler previous_;
};

}  // namespace kronvel
