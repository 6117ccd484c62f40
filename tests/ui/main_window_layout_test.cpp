// SPDX-License-Identifier: MIT
// Every control of the main window's layout: name, kind, place, caption, hint,
// initial state and tab order, and the menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "recording_pc.h"
#include "ui/combo_box.h"
#include "ui/event_timer.h"
#include "ui/radio_button.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using testing::Form;

// One row of the expected layout. An empty caption or hint means that the control must have none,
// not that the check is left out.
struct ControlCase {
  const char* name;
  const char* kind;  // the Qt class it is made of
  QRect geometry;
  const char* caption;
  const char* hint;
  bool enabled;
};

// The layout table at 96 dpi, in its own order.
const ControlCase kControls[] = {
    {"Label3", "QLabel", {16, 336, 101, 16}, "CMOS readings", "CMOS direct readings count", true},
    {"NotInstalled", "QLabel", {304, 360, 106, 16}, "NOT INSTALLED", "", true},
    {"Label1", "QLabel", {192, 344, 82, 16}, "Seconds Out", "", true},
    {"Grd1", "kronvel::TStringGrid", {16, 8, 393, 105}, "", "", false},
    {"Grd2", "kronvel::TStringGrid", {16, 128, 393, 105}, "", "", false},
    {"AdjustCheck",
     "QCheckBox",
     {16, 248, 161, 17},
     "Year 2000 Correction",
     "Correct Year 2000 Date",
     true},
    {"BSim", "QPushButton", {184, 248, 97, 25}, "Simulate", "Simulate Year 2000 shift", true},
    {"BRes", "QPushButton", {184, 288, 97, 25}, "Restore", "Restore original date/time", false},
    {"ReadBios", "QCheckBox", {16, 272, 97, 25}, "Read Bios", "Read RTC through BIOS", true},
    {"ChangeDos",
     "QCheckBox",
     {16, 304, 137, 17},
     "Change DOS Date",
     "Allow change of DOS date",
     true},
    {"Edit3", "QLineEdit", {128, 328, 49, 25}, "0", "CMOS direct readings", true},
    {"PowerGroup", "kronvel::TRadioGroup", {296, 256, 129, 97}, "POWER.EXE", "Check Power.exe status", true},
    {"PowerOff", "kronvel::TRadioButton", {304, 280, 89, 17}, "Power Off", "", true},
    {"PowerStd", "kronvel::TRadioButton", {304, 304, 89, 17}, "Power STD", "", true},
    {"PowerAdv", "kronvel::TRadioButton", {304, 328, 89, 17}, "Power ADV", "", true},
    {"ComboBox1",
     "kronvel::TComboBox",
     {16, 368, 169, 24},
     "ComboBox1",
     "Select test to be performed",
     true},
    {"ComboBox2",
     "kronvel::TComboBox",
     {192, 368, 81, 24},
     "ComboBox2",
     "Modify Seconds out for testing",
     true},
};

// googletest finds this function through the namespace of ControlCase and uses it to name the
// failing control, where it would otherwise print the raw bytes of the struct.
void PrintTo(const ControlCase& c, std::ostream* os) {
  *os << c.name;
}

// Tries the kinds of control in turn, since qobject_cast gives null for a class that does not fit.
// A grid matches none of them and yields an empty text, equal to the empty caption in its row.
QString CaptionOf(const QWidget* widget) {
  if (auto* w = qobject_cast<const QLabel*>(widget)) return w->text();
  if (auto* w = qobject_cast<const QAbstractButton*>(widget)) return w->text();
  if (auto* w = qobject_cast<const QLineEdit*>(widget)) return w->text();
  if (auto* w = qobject_cast<const QGroupBox*>(widget)) return w->title();
  if (auto* w = qobject_cast<const QComboBox*>(widget)) return w->currentText();
  return {};
}

// Each row of the table gets its own new window, so a case sees the state right after creation,
// before any paint has changed it.
class MainWindowLayoutTest : public ::testing::TestWithParam<ControlCase> {
 protected:
  RecordingPc pc;
  Form form{pc};
};

TEST_P(MainWindowLayoutTest, ControlHasItsPlaceCaptionHintAndInitialState) {
  const ControlCase& c = GetParam();
  auto* widget = form->findChild<QWidget*>(QString::fromLatin1(c.name));
  ASSERT_NE(widget, nullptr);
  // The class name must match exactly, namespace included. A plain QRadioButton in place of
  // kronvel::TRadioButton would fail, and so would a subclass that has its own meta-object.
  EXPECT_STREQ(widget->metaObject()->className(), c.kind);
  // Geometry is relative to the parent, so the numbers in the table hold only with this parent.
  // PowerOff at 304, 280 lies inside the PowerGroup rectangle but is a sibling of the group and
  // not its child.
  EXPECT_EQ(widget->parentWidget(), form->centralWidget()) << "placed directly on the window";
  EXPECT_EQ(widget->geometry(), c.geometry);
  EXPECT_EQ(CaptionOf(widget), QString::fromLatin1(c.caption));
  EXPECT_EQ(widget->toolTip(), QString::fromLatin1(c.hint));
  EXPECT_EQ(widget->isEnabled(), c.enabled);
  // isHidden() is the right question here, because the window itself is not shown and isVisible()
  // would be false for its controls.
  EXPECT_FALSE(widget->isHidden());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    EXPECT_FALSE(button->isChecked());
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, MainWindowLayoutTest, ::testing::ValuesIn(kControls));

class MainWindowTest : public ::testing::Test {
 protected:
  RecordingPc pc;
  Form form{pc};
};

TEST_F(MainWindowTest, WindowIsAFixedSilverKronvelWindowWithTheSystemFont) {
  EXPECT_EQ(form->windowTitle(), "Kronvel");
  // 447 by 409 is the area for the controls; the menu bar comes on top of it, which is why the
  // window height below adds it.
  EXPECT_EQ(form->centralWidget()->size(), QSize(447, 409));
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "not resizable";
  EXPECT_EQ(form->size().height(), 409 + form->menuBar()->height());
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(192, 192, 192));
  EXPECT_EQ(form->PowerOff->palette().color(QPalette::Window), QColor(192, 192, 192));
  EXPECT_TRUE(form->PowerOff->autoFillBackground());
  EXPECT_EQ(form->font().pixelSize(), 13);
  // The search goes through nested children as well, so the parts inside a combo box must have the
  // same font size as the controls themselves.
  for (const QWidget* child : form->centralWidget()->findChildren<QWidget*>()) {
    EXPECT_EQ(child->font().pixelSize(), 13) << child->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, OpensWithSimulateFocusedAndTheLaidOutStates) {
  // focusWidget() names the child that will have the focus once the window is active, so this
  // works on a window that was not shown.
  EXPECT_EQ(form->focusWidget(), form->BSim);
  EXPECT_TRUE(form->Edit3->isReadOnly());
  EXPECT_EQ(form->Timer1->Interval(), 1000);
  EXPECT_EQ(form->Grd1->RowCount(), 3);
  EXPECT_EQ(form->Grd2->RowCount(), 3);
  for (TStringGrid* grid : {form->Grd1, form->Grd2}) {
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->DefaultColWidth(), 100);
    EXPECT_EQ(grid->DefaultRowHeight(), 24);
    EXPECT_EQ(grid->RowHeights(0), 24);
    EXPECT_EQ(grid->RowHeights(1), 24);
  }
  EXPECT_EQ(form->Grd1->RowHeights(2), 24);
  // The last row of the time grid is one pixel higher than the other rows checked here, which are
  // all 24.
  EXPECT_EQ(form->Grd2->RowHeights(2), 25);
  EXPECT_FALSE(form->PowerOff->Ctl3D());
  EXPECT_FALSE(form->PowerStd->Ctl3D());
  EXPECT_FALSE(form->PowerAdv->Ctl3D());
}

// The lists are compared whole, so a missing, added or moved entry fails. The seconds run from the
// longest to the shortest.
TEST_F(MainWindowTest, SelectorsHoldTheirListsInOrder) {
  const QStringList tests = {"Test 1999->2000",    "Test 2000 Leap Year", "Test 2000->2001",
                             "Test 2001->2002",    "Test 2002->2003",     "Test 2003->2004",
                             "Test 2004 Leap Year"};
  const QStringList seconds = {"60", "30", "20", "10", "8", "5", "3"};
  QStringList items1, items2;
  for (int i = 0; i < form->ComboBox1->count(); ++i) items1 << form->ComboBox1->itemText(i);
  for (int i = 0; i < form->ComboBox2->count(); ++i) items2 << form->ComboBox2->itemText(i);
  EXPECT_EQ(items1, tests);
  EXPECT_EQ(items2, seconds);
  EXPECT_TRUE(form->ComboBox1->isEditable());
  EXPECT_TRUE(form->ComboBox2->isEditable());
}

TEST_F(MainWindowTest, TabOrderRunsFromTheDateGridToTheSecondsOutSelector) {
  // PowerGroup comes before its three buttons, and the labels do not appear because they take no
  // focus.
  const std::vector<std::string> expected = {
      "Grd1",  "Grd2",       "AdjustCheck", "BSim",     "BRes",     "ReadBios",  "ChangeDos",
      "Edit3", "PowerGroup", "PowerOff",    "PowerStd", "PowerAdv", "ComboBox1", "ComboBox2"};
  std::vector<std::string> order;
  QWidget* widget = form->Grd1;
  // The focus chain is a ring that also holds widgets outside this list, which are skipped by
  // name. The walk ends when all 14 names are found or when it is back at the first grid, so a
  // missing control gives a short list and not an endless loop.
  do {
    const std::string name = widget->objectName().toStdString();
    if (std::find(expected.begin(), expected.end(), name) != expected.end()) order.push_back(name);
    widget = widget->nextInFocusChain();
  } while (widget != form->Grd1 && order.size() < expected.size());
  EXPECT_EQ(order, expected);
  for (const char* label : {"Label1", "Label3", "NotInstalled"}) {
    EXPECT_EQ(form->findChild<QWidget*>(label)->focusPolicy(), Qt::NoFocus);
  }
}

// One expected menu item, found by its position and then checked by its object name.
struct MenuCase {
  const char* name;
  const char* caption;
  const char* under;  // the menu it belongs to
  bool enabled;
};

TEST_F(MainWindowTest, MenuHasItsCaptionsInOrderWithoutShortcuts) {
  const MenuCase items[] = {{"Simulate1", "Simulate", "Test", true},
                            {"Restore1", "Restore", "Test", false},
                            {"UsingKronvel1", "Using Kronvel", "Help1", true},
                            {"About1", "About", "Help1", true}};
  const QList<QAction*> bar = form->menuBar()->actions();
  // Two menus, since Form builds the window from a Pc alone. The window that the host makes with a
  // machine control has the Machine menu between these two.
  ASSERT_EQ(bar.size(), 2);
  EXPECT_EQ(bar[0]->text(), "   Y2000 Test   ");
  EXPECT_EQ(bar[0]->menu(), form->Test);
  EXPECT_EQ(bar[1]->text(), "Help");
  EXPECT_EQ(bar[1]->menu(), form->Help1);
  EXPECT_EQ(form->menuBar(), form->MainMenu1);

  // Collects the items of the first menu and then those of the second, so that position i here
  // matches row i of the table above.
  std::vector<QAction*> actions;
  for (QMenu* menu : {form->Test, form->Help1}) {
    for (QAction* action : menu->actions()) actions.push_back(action);
  }
  // Stops the test on a different count, because the loop below uses the same index for both
  // lists.
  ASSERT_EQ(actions.size(), std::size(items));
  for (size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(items[i].name);
    EXPECT_EQ(actions[i]->objectName(), items[i].name);
    EXPECT_EQ(actions[i]->text(), items[i].caption);
    // An item belongs to the menu that is its parent object, so the name of that parent is
    // compared.
    EXPECT_EQ(qobject_cast<QWidget*>(actions[i]->parent())->objectName(), items[i].under);
    EXPECT_EQ(actions[i]->isEnabled(), items[i].enabled);
    EXPECT_TRUE(actions[i]->shortcut().isEmpty());
    // Checked apart from the shortcut, since a "&" in the text would give the item a keyboard
    // letter without setting one.
    EXPECT_FALSE(actions[i]->text().contains('&'));
  }
}

}  // namespace
}  // namespace kronvel
