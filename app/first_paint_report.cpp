#include "first_paint_report.h"

#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace kronvel {
namespace {

// Removes itself after the first paint event of the watched window.
class FirstPaintWatcher final : public QObject {
 public:
  explicit FirstPaintWatcher(QWidget& window) : QObject(&window), window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint) {
      window_.removeEventFilter(this);
      // Queued: the paint that starts here is flushed to the window system
      // before the event loop comes back to this call.
      QMetaObject::invokeMethod(this, &FirstPaintWatcher::Report, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Report() {
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(now.count()));
    std::fflush(stderr);
    deleteLater();
  }

  QWidget& window_;
};

}  // namespace

void ReportFirstPaint(QWidget& window) {
  if (!qEnvironmentVariableIsSet(kFirstPaintReportVariable)) return;
  window.installEventFilter(new FirstPaintWatcher(window));
}

}  // namespace kronvel
