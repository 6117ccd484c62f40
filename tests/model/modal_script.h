// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kronvel::model {

// Answers the first modal window of a kind that opens while the script lives:
// the code under test waits in the window's own loop, and the answer runs
// there, as a user's would.
class ModalScript {
 public:
  using Kind = std::function<bool(QWidget*)>;
  using Answer = std::function<void(QWidget*)>;

  ModalScript(Kind kind, Answer answer);
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  bool Seen() const { return seen_; }

 private:
  QTimer poll_;
  Kind kind_;
  Answer answer_;
  bool seen_ = false;
};

// Closes any modal window that no script expects and reports it as a failure,
// so that an unforeseen box ends in a failed test instead of a hang.
class UnexpectedModalGuard {
 public:
  explicit UnexpectedModalGuard(std::function<void(const QString&)> report);

 private:
  QTimer poll_;
  QPointer<QWidget> unclaimed_;  // seen at the last poll, claimed by no script
};

bool IsConfirmation(QWidget* window);
bool IsErrorBox(QWidget* window);

}  // namespace kronvel::model
