// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace kronvel {

// A timer that delivers its ticks to OnTimer the way the window framework does:
// an error leaving the handler ends that tick only and is shown in the error
// box (owned by `owner`); the timer goes on and the next tick runs normally.
class TTimer : public QObject {
  Q_OBJECT

 public:
  TTimer(int intervalMs, QWidget* owner);

  std::function<void()> OnTimer;

  bool Enabled() const { return timer_.isActive(); }
  void SetEnabled(bool enabled);
  int Interval() const { return timer_.interval(); }

  // One tick, delivered as the timer delivers it.
  void Deliver();

 private:
  QTimer timer_;
  QWidget* owner_;
};

}  // namespace kronvel
