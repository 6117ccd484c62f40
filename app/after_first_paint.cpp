// SPDX-License-Identifier: MIT
#include "after_first_paint.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <utility>

namespace kronvel {
namespace {

// Removes itself after the first paint event of the watched window.
class FirstPaintWatcher final : public QObject {
 public:
  FirstPaintWatcher(QWidget& window, std::function<void()> then)
      : QObject(&window), window_(window), then_(std::move(then)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint) {
      window_.removeEventFilter(this);
      // Queued: the paint that starts here is flushed to the window system
      // before the event loop comes back to this call.
      QMetaObject::invokeMethod(this, &FirstPaintWatcher::Call, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Call() {
    then_();
    deleteLater();
  }

  QWidget& window_;
  std::function<void()> then_;
};

}  // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> then) {
  window.installEventFilter(new FirstPaintWatcher(window, std::move(then)));
}

}  // namespace kronvel
