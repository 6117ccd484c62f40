// SPDX-License-Identifier: MIT
#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace kronvel {

// One running program per machine: the first listens on a local socket in
// $XDG_RUNTIME_DIR named after its CMOS file (or after the computer itself),
// and a later start on the same machine asks it to bring its window to the
// front instead of being refused.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // The socket's path for that CMOS file; empty when there is no usable
  // runtime folder (unset, not absolute, or missing) or no file.
  static QString SocketPath(const std::string& cmosFile);
  // The socket's path for the computer itself, which one program at a time
  // runs on; empty when there is no usable runtime folder.
  static QString HostSocketPath();

  // True when a running program took the request to show its window.
  static bool AskRunningToShow(const QString& socketPath);

  // Listens on `socketPath` (which the caller's CMOS lock, or its hold on the
  // computer's RTC, makes its own: a socket file left there is stale) and calls `show` on every
  // request. Silent when it cannot listen: later starts are then refused as before.
  SingleInstance(const QString& socketPath, std::function<void()> show);

 private:
  void Take();

  std::unique_ptr<QLocalServer> server_;
  std::function<void()> show_;
};

}  // namespace kronvel
