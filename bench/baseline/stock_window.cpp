// SPDX-License-Identifier: MIT
// The second yardstick for the program's start-up, memory and idle cost: the
// main window's controls with their names' sizes, places, captions, menu, font
// and palette, built from stock Qt widgets only, with no clock code. Its
// 1000 ms timer writes the 18 value cells and the count, as the bare window's.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTimer>
#include <array>

#include "first_paint_report.h"
#include "ui/classic_look.h"

namespace {

// Builds a complete window in one constructor and afterwards changes only the text of widgets that
// already exist. The constructor keeps pointers to the value cells and the count field, and a
// repeating timer on the GUI thread rewrites them through those pointers. No control has a handler
// connected, so the timer is the only source of updates. The application object and its style come
// first, then the window, the first-paint report, show and the event loop.
constexpr int kClientWidth = 447;  // the main window's client area
constexpr int kClientHeight = 409;
constexpr int kTimerIntervalMs = 1000;
constexpr int kGridCols = 4;  // a title column and three of values
constexpr int kGridRows = 3;
constexpr int kValueCols = kGridCols - 1;
constexpr int kColWidth = 100;
constexpr int kRowHeight = 24;
constexpr int kGrids = 2;
constexpr int kProfileItems = 7;  // the machine profiles of the Machine menu

QStringList Tests() {
  return {QStringLiteral("Test 1999->2000"),    QStringLiteral("Test 2000 Leap Year"),
          QStringLiteral("Test 2000->2001"),    QStringLiteral("Test 2001->2002"),
          QStringLiteral("Test 2002->2003"),    QStringLiteral("Test 2003->2004"),
          QStringLiteral("Test 2004 Leap Year")};
}

QStringList SecondsOut() {
  return {QStringLiteral("60"), QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("10"),
          QStringLiteral("8"),  QStringLiteral("5"),  QStringLiteral("3")};
}

// The geometry is relative to the parent the widget was constructed with. The same pointer is
// returned, so a call can be nested in an assignment or chained; an empty hint leaves the tooltip
// unset.
template <typename W>
W* Place(W* widget, QRect geometry, const QString& hint = {}) {
  widget->setGeometry(geometry);
  if (!hint.isEmpty()) widget->setToolTip(hint);
  return widget;
}

// Adding items to an empty combo box makes the first one current, so the two selectors open on
// "Test 1999->2000" and "60".
QComboBox* Combo(const QStringList& items, QRect geometry, const QString& hint, QWidget* parent) {
  auto* combo = Place(new QComboBox(parent), geometry, hint);
  combo->setEditable(true);
  combo->addItems(items);
  return combo;
}

class StockWindow : public QMainWindow {
 public:
  StockWindow() {
    setWindowTitle(QStringLiteral("Stock window"));
    setFont(kronvel::ClassicSystemFont());
    setPalette(kronvel::ClassicPalette());

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    // This is the main window's own layout: the window is held at its size hint, the fixed client
    // plus the menu bar, and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Place(new QLabel(QStringLiteral("CMOS readings"), client), {16, 336, 101, 16},
          QStringLiteral("CMOS direct readings count"));
    Place(new QLabel(QStringLiteral("NOT INSTALLED"), client), {304, 360, 106, 16});
    Place(new QLabel(QStringLiteral("Seconds Out"), client), {192, 344, 82, 16});

    const std::array<QStringList, kGrids> titles{
        QStringList{QStringLiteral("Date"), QStringLiteral("Year"), QStringLiteral("Month"),
                    QStringLiteral("Day")},
        QStringList{QStringLiteral("Time"), QStringLiteral("Hour"), QStringLiteral("Min"),
                    QStringLiteral("Sec")}};
    for (int g = 0; g < kGrids; ++g) {
      // The grids start at y = 8 and y = 128; the first ends at 113, which leaves a gap of 15
      // pixels.
      auto* grid =
          Place(new QTableWidget(kGridRows, kGridCols, client), {16, 8 + 120 * g, 393, 105});
      grid->setHorizontalHeaderLabels(titles[static_cast<size_t>(g)]);
      grid->verticalHeader()->hide();
      grid->horizontalHeader()->setDefaultSectionSize(kColWidth);
      // The hidden vertical header still sets the row height.
      grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
      // Four columns of 100 pixels are wider than the 393-pixel grid, so a scroll bar would
      // otherwise appear.
      grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // A disabled grid takes no clicks or edits, but the timer can still set the text of its
      // items.
      grid->setEnabled(false);
      for (int row = 0; row < kGridRows; ++row) {
        grid->setItem(
            row, 0, new QTableWidgetItem(row == 0 ? QStringLiteral("DOS") : QStringLiteral("RTC")));
        for (int col = 1; col < kGridCols; ++col) {
          auto* item = new QTableWidgetItem;
          grid->setItem(row, col, item);
          // The table owns the item; the array only refers to it. The title column is left out of
          // the index: grid 0, row 0, column 1 gives 0, and grid 1, row 2, column 3 gives (3 + 2)
          // * 3 + 3 - 1 = 17, the last slot.
          cells_[static_cast<size_t>((g * kGridRows + row) * kValueCols + col - 1)] = item;
        }
      }
    }

    Place(new QCheckBox(QStringLiteral("Year 2000 Correction"), client), {16, 248, 161, 17},
          QStringLiteral("Correct Year 2000 Date"));
    auto* simulate = Place(new QPushButton(QStringLiteral("Simulate"), client), {184, 248, 97, 25},
                           QStringLiteral("Simulate Year 2000 shift"));
    Place(new QPushButton(QStringLiteral("Restore"), client), {184, 288, 97, 25},
          QStringLiteral("Restore original date/time"))
        ->setEnabled(false);
    Place(new QCheckBox(QStringLiteral("Read Bios"), client), {16, 272, 97, 25},
          QStringLiteral("Read RTC through BIOS"));
    Place(new QCheckBox(QStringLiteral("Change DOS Date"), client), {16, 304, 137, 17},
          QStringLiteral("Allow change of DOS date"));
    count_ = Place(new QLineEdit(QStringLiteral("0"), client), {128, 328, 49, 25},
                   QStringLiteral("CMOS direct readings"));
    count_->setReadOnly(true);

    Place(new QGroupBox(QStringLiteral("POWER.EXE"), client), {296, 256, 129, 97},
          QStringLiteral("Check Power.exe status"));
    // The radio buttons are siblings of the group box, not its children, so their positions are in
    // client coordinates. Created after it, they stack above it, and their shared parent makes
    // them mutually exclusive.
    Place(new QRadioButton(QStringLiteral("Power Off"), client), {304, 280, 89, 17});
    Place(new QRadioButton(QStringLiteral("Power STD"), client), {304, 304, 89, 17});
    Place(new QRadioButton(QStringLiteral("Power ADV"), client), {304, 328, 89, 17});

    Combo(Tests(), {16, 368, 169, 24}, QStringLiteral("Select test to be performed"), client);
    Combo(SecondsOut(), {192, 368, 81, 24}, QStringLiteral("Modify Seconds out for testing"),
          client);

    auto* menu = new QMenuBar(this);
    setMenuBar(menu);
    QMenu* test = menu->addMenu(QStringLiteral("   Y2000 Test   "));
    test->addAction(QStringLiteral("Simulate"));
    test->addAction(QStringLiteral("Restore"))->setEnabled(false);
    // The Machine menu as the program builds it: a list of seven radio items.
    QMenu* machine = menu->addMenu(QStringLiteral("&Machine"));
    QMenu* profiles = machine->addMenu(QStringLiteral("&Profile"));
    auto* profileGroup = new QActionGroup(this);
    for (int i = 0; i < kProfileItems; ++i) {
      QAction* item = profiles->addAction(QStringLiteral("profile %1").arg(i));
      item->setCheckable(true);
      // Exactly the first profile starts checked; the action group is exclusive by default and
      // keeps it to one.
      item->setChecked(i == 0);
      profileGroup->addAction(item);
    }
    machine->addAction(QStringLiteral("Power &Off For..."));
    machine->addAction(QStringLiteral("&BIOS Setup..."));
    machine->addAction(QStringLiteral("Set to &Today"));
    QMenu* help = menu->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("Using Kronvel"));
    help->addAction(QStringLiteral("About"));
    simulate->setFocus();

    connect(&timer_, &QTimer::timeout, this, [this] { WriteCells(); });
    // A coarse timer may drift by about 5 percent, here 50 ms, which lets wake-ups be grouped.
    timer_.setTimerType(Qt::CoarseTimer);
    timer_.start(kTimerIntervalMs);
  }

 private:
  // Every cell changes on every tick: the first writes 01 to 18, and at tick 59 cell 0 shows 59
  // while cell 1 wraps to 00. The count is neither padded nor wrapped at 60.
  void WriteCells() {
    ++ticks_;
    for (size_t i = 0; i < cells_.size(); ++i) {
      cells_[i]->setText(QString::number((ticks_ + i) % 60).rightJustified(2, u'0'));
    }
    count_->setText(QString::number(ticks_));
  }

  // Filled completely by the constructor before the timer starts, so a tick never meets a null
  // pointer.
  std::array<QTableWidgetItem*, kGrids * kGridRows * kValueCols> cells_{};
  QLineEdit* count_ = nullptr;
  QTimer timer_;
  unsigned ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  // Declared after the application object, so it is destroyed before it, as widgets require.
  StockWindow window;
  kronvel::ReportFirstPaint(window);
  window.show();
  return app.exec();
}
