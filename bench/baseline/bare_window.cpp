// SPDX-License-Identifier: MIT
// The yardstick for the program's start-up, memory and idle cost: a bare Qt
// Widgets window of the main window's client size and look, with no clocks,
// whose 1000 ms timer writes 18 cells.
#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QPalette>
#include <QRect>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTimer>
#include <array>

#include "first_paint_report.h"

namespace {

constexpr int kClientWidth = 447;  // the main window's client area
constexpr int kClientHeight = 409;
constexpr int kTimerIntervalMs = 1000;
constexpr int kGridSize = 4;  // a title row and column, three rows and columns of values
constexpr int kValuesPerSide = 3;
constexpr int kFontPixels = 13;  // the program's bold screen font
// The two grids where the program has its date and time grids.
constexpr QRect kFirstGrid{16, 8, 393, 105};
constexpr int kGridSpacing = 120;
const QColor kSilver(192, 192, 192);

// Two grids of nine value cells each, and the count that the timer writes into them.
class BareWindow : public QMainWindow {
 public:
  BareWindow() {
    setWindowTitle(QStringLiteral("Bare window"));
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(kFontPixels);
    font.setBold(true);
    setFont(font);
    setPalette(QPalette(kSilver));

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);
    for (int g = 0; g < 2; ++g) {
      auto* grid = new QTableWidget(kGridSize, kGridSize, client);
      grid->setGeometry(kFirstGrid.translated(0, kGridSpacing * g));
      for (int row = 1; row < kGridSize; ++row) {
        for (int col = 1; col < kGridSize; ++col) {
          auto* item = new QTableWidgetItem;
          grid->setItem(row, col, item);
          cells_[static_cast<size_t>(g * kValuesPerSide * kValuesPerSide +
                                     (row - 1) * kValuesPerSide + (col - 1))] = item;
        }
      }
    }
    connect(&timer_, &QTimer::timeout, this, [this] { WriteCells(); });
    timer_.setTimerType(Qt::CoarseTimer);
    timer_.start(kTimerIntervalMs);
  }

 private:
  void WriteCells() {
    ++ticks_;
    for (size_t i = 0; i < cells_.size(); ++i) {
      cells_[i]->setText(QString::number((ticks_ + i) % 60).rightJustified(2, u'0'));
    }
  }

  std::array<QTableWidgetItem*, 2 * kValuesPerSide * kValuesPerSide> cells_{};
  QTimer timer_;
  unsigned ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  BareWindow window;
  kronvel::ReportFirstPaint(window);
  window.show();
  return app.exec();
}
