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
  connect(&timer_, &QTimer::timeout, this, &TTimer::Deliver);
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
