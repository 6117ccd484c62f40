// SPDX-License-Identifier: MIT
// The main window's controls as laid out at 96 dpi: names, places, captions,
// hints and initial states.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <string_view>

#include "ui/classic_look.h"
#include "ui/combo_box.h"
#include "ui/event_timer.h"
#include "ui/main_window.h"
#include "ui/radio_button.h"
#include "ui/rollover_tests.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

// Builds the main window's controls at fixed pixel places in a client area of 447 by 409, with
// their captions, hints, starting states, tab order and menus. CreateComponents runs once, from
// the constructor, and fills the pointers that BindEvents and the handlers use afterwards. Qt's
// parent links own the results: the controls belong to the client widget, the timer and the menu
// bar to the window. Creation order matters, because a later sibling lies above an earlier one and
// menus appear in the order they are added.
constexpr int kTimerIntervalMs = 1000;

constexpr int kGridCols = 4;
constexpr int kGridRows = 3;
constexpr int kGridDefaultColWidth = 100;
constexpr int kGridDefaultRowHeight = 24;
constexpr int kGrd2LastRowHeight = 25;

// Returns the widget with its own type, so creating, placing and storing it fit in one expression.
// The geometry is x, y, width and height relative to the parent: {16, 8, 393, 105} covers x 16 to
// 408 and y 8 to 112. An empty hint leaves the widget without a tooltip.
template <typename W>
W* Place(W* widget, const char* name, QRect geometry, const QString& hint = {}) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  if (!hint.isEmpty()) widget->setToolTip(hint);
  return widget;
}

// A string_view need not end in a null, so the length is passed along. Each byte becomes one
// Latin-1 character, which means a multi-byte UTF-8 character in a table would come out as
// several.
QString ToQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The menu owns the action. It does nothing when chosen until BindEvents connects its triggered
// signal.
QAction* Item(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

void TForm1::CreateComponents() {
  setWindowTitle(QStringLiteral("Kronvel"));
  setFont(ClassicSystemFont());
  setPalette(ClassicPalette());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  // The client has no layout of its own, so its children stay exactly where Place puts them; the
  // fixed size keeps them in view.
  client->setFixedSize(kClientWidth, kClientHeight);
  client->setAutoFillBackground(true);
  setCentralWidget(client);
  // Not resizable: the window always wraps its menu and the fixed client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // OnTimer is bound in BindEvents, and FormCreate enables the timer after that, when the handler
  // is in place.
  Timer1 = new TTimer(kTimerIntervalMs, this);
  Timer1->setObjectName(QStringLiteral("Timer1"));

  // Labels first, so that they lie beneath every other control.
  Label3 = Place(new QLabel(QStringLiteral("CMOS readings"), client), "Label3", {16, 336, 101, 16},
                 QStringLiteral("CMOS direct readings count"));
  // PowerPaintStep decides whether this label shows: it is visible exactly when the three power
  // buttons are hidden.
  NotInstalled = Place(new QLabel(QStringLiteral("NOT INSTALLED"), client), "NotInstalled",
                       {304, 360, 106, 16});
  Label1 = Place(new QLabel(QStringLiteral("Seconds Out"), client), "Label1", {192, 344, 82, 16});

  Grd1 = Place(
      new TStringGrid(kGridCols, kGridRows, kGridDefaultColWidth, kGridDefaultRowHeight, client),
      "Grd1", {16, 8, 393, 105});
  Grd2 = Place(
      new TStringGrid(kGridCols, kGridRows, kGridDefaultColWidth, kGridDefaultRowHeight, client),
      "Grd2", {16, 128, 393, 105});
  // Rows count from 0, so 2 is the last of the three. The rows then add up to 24 + 24 + 25 = 73
  // pixels, before any grid lines.
  Grd2->SetRowHeights(2, kGrd2LastRowHeight);
  // A disabled grid takes neither clicks nor focus, so both only display, and the Tab key passes
  // over them despite their places in the tab order.
  for (TStringGrid* grid : {Grd1, Grd2}) grid->setEnabled(false);
  Grd1->setAccessibleName(QStringLiteral("Dates"));
  Grd2->setAccessibleName(QStringLiteral("Times"));

  AdjustCheck = Place(new QCheckBox(QStringLiteral("Year 2000 Correction"), client), "AdjustCheck",
                      {16, 248, 161, 17}, QStringLiteral("Correct Year 2000 Date"));
  BSim = Place(new QPushButton(QStringLiteral("Simulate"), client), "BSim", {184, 248, 97, 25},
               QStringLiteral("Simulate Year 2000 shift"));
  BRes = Place(new QPushButton(QStringLiteral("Restore"), client), "BRes", {184, 288, 97, 25},
               QStringLiteral("Restore original date/time"));
  // No start has saved a date and time yet, so there is nothing to restore. The Restore1 menu item
  // begins disabled for the same reason.
  BRes->setEnabled(false);
  ReadBios = Place(new QCheckBox(QStringLiteral("Read Bios"), client), "ReadBios",
                   {16, 272, 97, 25}, QStringLiteral("Read RTC through BIOS"));
  ChangeDos = Place(new QCheckBox(QStringLiteral("Change DOS Date"), client), "ChangeDos",
                    {16, 304, 137, 17}, QStringLiteral("Allow change of DOS date"));
  Edit3 = Place(new QLineEdit(QStringLiteral("0"), client), "Edit3", {128, 328, 49, 25},
                QStringLiteral("CMOS direct readings"));
  // Read-only still allows focus, unlike disabled, so F1 and the double click reach eventFilter.
  Edit3->setReadOnly(true);
  Label3->setBuddy(Edit3);

  // The group only draws the frame; the buttons inside it are the window's own.
  PowerGroup = Place(new TRadioGroup(QStringLiteral("POWER.EXE"), client), "PowerGroup",
                     {296, 256, 129, 97}, QStringLiteral("Check Power.exe status"));
  // The button places are in client coordinates, not the group's: the group's corner is at 296,
  // 256, so this button lies 8 to the right of it and 24 below. Being created after the group
  // keeps the buttons above it.
  PowerOff =
      Place(new TRadioButton(QStringLiteral("Power Off"), client), "PowerOff", {304, 280, 89, 17});
  PowerOff->setAutoFillBackground(true);  // its own silver, as laid out
  PowerStd =
      Place(new TRadioButton(QStringLiteral("Power STD"), client), "PowerStd", {304, 304, 89, 17});
  PowerAdv =
      Place(new TRadioButton(QStringLiteral("Power ADV"), client), "PowerAdv", {304, 328, 89, 17});
  // The buttons are children of the client, not of the group, so their membership has to be set
  // explicitly.
  for (TRadioButton* button : {PowerOff, PowerStd, PowerAdv}) button->SetGroup(PowerGroup);

  // The captions keep the order of kRolloverTests, so an item's index in ComboBox1 is also the
  // index of its test in that table.
  QStringList tests;
  for (const RolloverTest& test : kRolloverTests) tests << ToQString(test.caption);
  ComboBox1 = Place(new TComboBox(QStringLiteral("ComboBox1"), tests, client), "ComboBox1",
                    {16, 368, 169, 24}, QStringLiteral("Select test to be performed"));
  QStringList secondsOut;
  for (std::string_view item : kSecondsOutItems) secondsOut << ToQString(item);
  ComboBox2 = Place(new TComboBox(QStringLiteral("ComboBox2"), secondsOut, client), "ComboBox2",
                    {192, 368, 81, 24}, QStringLiteral("Modify Seconds out for testing"));
  Label1->setBuddy(ComboBox2);

  QWidget* tabOrder[] = {Grd1,  Grd2,       AdjustCheck, BSim,     BRes,     ReadBios,  ChangeDos,
                         Edit3, PowerGroup, PowerOff,    PowerStd, PowerAdv, ComboBox1, ComboBox2};
  // Each call puts one widget right after its predecessor, so the pairs must run from front to
  // back to form a single chain. The 14 entries take 13 calls, starting at index 1 because the
  // first has no predecessor.
  for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  setMenuBar(MainMenu1);
  Test = MainMenu1->addMenu(QStringLiteral("   Y2000 Test   "));
  Test->setObjectName(QStringLiteral("Test"));
  Simulate1 = Item(Test, "Simulate1", QStringLiteral("Simulate"));
  Restore1 = Item(Test, "Restore1", QStringLiteral("Restore"));
  Restore1->setEnabled(false);
  // Added between the other two so that the Machine menu stands before Help. Without a machine to
  // control, its pointers stay null and must be tested before use.
  if (machine_) CreateMachineMenu();
  Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  UsingKronvel1 = Item(Help1, "UsingKronvel1", QStringLiteral("Using Kronvel"));
  About1 = Item(Help1, "About1", QStringLiteral("About"));

  BSim->setFocus();
}

}  // namespace kronvel
