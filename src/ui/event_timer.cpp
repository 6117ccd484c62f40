// SPDX-License-Identifier: MIT
#include "ui/event_timer.h"

#include <QString>
#include <QWidget>
#include <exception>

#include "ui/conversion_error.h"
#include "ui/error_box.h"

namespace kronvel {

TTimer::TTimer(int intervalMs, QWidget* owner) : QObject(owner), owner_(owner) {
  timer_.setInterval(intervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  // Qt does not deliver a timer's event again while its own handler runs, and
  // the error box waits in its own loop inside the tick. Each tick is therefore
  // posted and handled after the timer's event has returned, so the ticks go on
  // behind any box a tick opens. A tick posted before the timer was stopped is
  // dropped.
  connect(
      &timer_, &QTimer::timeout, this,
      [this] {
        if (timer_.isActive()) Deliver();
      },
      Qt::QueuedConnection);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled)
    timer_.start();
  else
    timer_.stop();
}

void TTimer::Deliver() {
  if (!OnTimer) return;
  try {
    OnTimer();
  } catch (const EHandlerError& error) {
    ShowErrorBox(owner_, error.Message());
  } catch (const std::exception& error) {
    ShowErrorBox(owner_, QString::fromLocal8Bit(error.what()));
  }
}

}  // namespace kronvel
