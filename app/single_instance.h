// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <string>

class QSocketNotifier;

namespace kronvel {

// One running program per machine: the first listens on a local socket in
// $XDG_RUNTIME_DIR named after its CMOS file (or after the computer itself),
// and a later start on the same machine asks it to bring its window to the
// front instead of being refused. Only a runtime folder that no one else can
// put a socket into is used, and only a peer of the same user is answered or
// believed.
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  // Where a machine's socket goes. `path` is empty when there is none: no
  // runtime folder (unset), or one not to be trusted, which `problem` then
  // names in one line.
  struct Place {
    std::string path;
    std::string problem;
  };
  static Place SocketPlace(const std::string& cmosFile);
  // The computer itself, which one program at a time runs on.
  static Place HostSocketPlace();
  // The socket's name inside the runtime folder for that CMOS file.
  static std::string SocketName(const std::string& cmosFile);

  // How long a running program may take to answer: its message loop may be
  // busy with the start of its window on a loaded machine.
  static constexpr std::chrono::seconds kAnswerWait{20};

  // True when a running program of this user took the request to show its
  // window within `answerWait`.
  static bool AskRunningToShow(const std::string& socketPath,
                               std::chrono::milliseconds answerWait = kAnswerWait);
  // The same, for a start that found the machine held by a program that may
  // not listen yet: asks again until one listens or `listenWait` has passed.
  static bool AskRunningToShowWithin(const std::string& socketPath,
                                     std::chrono::milliseconds listenWait);

  // Listens on `socketPath` (which the caller's CMOS lock, or its hold on the
  // computer's RTC, makes its own: a socket file left there is stale) and calls
  // `show` on every request. Silent when it cannot listen: later starts are
  // then refused as before.
  SingleInstance(const std::string& socketPath, std::function<void()> show);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool listening() const { return fd_ >= 0; }

 private:
  void Accept();
  void Answer(int connection, QSocketNotifier* notifier);

  std::string path_;
  int fd_ = -1;
  unsigned long long inode_ = 0;  // the socket file made, removed at the end if still there
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> show_;
};

}  // namespace kronvel
