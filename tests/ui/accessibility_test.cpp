// SPDX-License-Identifier: MIT
// What assistive technology finds in the main window: the grids as tables with
// their texts, and the controls with their names and actions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "form_fixture.h"
#include "recording_pc.h"
#include "ui/radio_button.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using testing::Form;

// Looks at the main window through Qt's accessibility interfaces instead of its widgets' own
// methods. The fixture builds the form on a scripted machine, paints it once and puts a known year
// into the first grid. The tests then start from a widget's accessible interface and follow it to
// table cells, headers, label relations, actions or child nodes. Several change the form, either
// directly or through an accessible action, and check that the other side follows.
class AccessibilityTest : public ::testing::Test {
 protected:
  AccessibilityTest() {
    form->FormPaint();
    // The grid takes column, then row, and counts its fixed ones. The accessible table takes row,
    // then column, and counts value cells, so grid cell (3, 2) is cellAt(1, 2) there.
    form->Grd1->SetCells(3, 2, "1999");
  }

  // Gives null both for a widget without an accessible interface and for one that is not a table,
  // so callers need one check.
  static QAccessibleTableInterface* TableOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->tableInterface() : nullptr;
  }

  // Declared before the form, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the machine outlives the form.
  RecordingPc pc;
  Form form{pc};
};

// The table is the value cells, headed by the grid's fixed row and column:
// what a screen reader needs to read "RTC  Date, Year, 1999".
TEST_F(AccessibilityTest, GridIsATableOfValueCellsWithTheirHeaders) {
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form->Grd1);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->role(), QAccessible::Table);
  EXPECT_EQ(grid->text(QAccessible::Name), "Dates");
  QAccessibleTableInterface* table = grid->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->columnCount(), 3);
  // Two value rows and three value columns, plus the fixed row and column: (2 + 1) * (3 + 1) = 12.
  EXPECT_EQ(grid->childCount(), 12) << "every cell, the headers included";
  EXPECT_EQ(table->columnDescription(2), "Year");
  EXPECT_EQ(table->rowDescription(1), "RTC  Date");

  QAccessibleInterface* year = table->cellAt(1, 2);
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->text(QAccessible::Name), "1999");
  EXPECT_EQ(year->role(), QAccessible::Cell);
  EXPECT_EQ(year->parent(), grid);
  // Children are numbered row by row across the whole grid, four to a row. The year stands in grid
  // row 2, column 3, so its index is 2 * 4 + 3 = 11, the last of the 12.
  EXPECT_EQ(grid->indexOfChild(year), 2 * 4 + 3);
  EXPECT_EQ(grid->child(2 * 4 + 3), year);
  QAccessibleTableCellInterface* cell = year->tableCellInterface();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->rowIndex(), 1);
  EXPECT_EQ(cell->columnIndex(), 2);
  EXPECT_EQ(cell->table(), grid);
  EXPECT_FALSE(cell->isSelected()) << "the selection lies outside the grid";

  // How a screen reader finds the headers of a column and of a row: through
  // the first cell of that column or row.
  const QList<QAccessibleInterface*> columnHeaders =
      table->cellAt(0, 2)->tableCellInterface()->columnHeaderCells();
  ASSERT_EQ(columnHeaders.size(), 1);
  EXPECT_EQ(columnHeaders[0]->text(QAccessible::Name), "Year");
  EXPECT_EQ(columnHeaders[0]->role(), QAccessible::ColumnHeader);
  const QList<QAccessibleInterface*> rowHeaders =
      table->cellAt(1, 0)->tableCellInterface()->rowHeaderCells();
  ASSERT_EQ(rowHeaders.size(), 1);
  EXPECT_EQ(rowHeaders[0]->text(QAccessible::Name), "RTC  Date");
  EXPECT_EQ(rowHeaders[0]->role(), QAccessible::RowHeader);
  // The lists hold pointers, so equality requires the same header objects to come back, not just
  // headers with equal texts.
  EXPECT_EQ(cell->columnHeaderCells(), columnHeaders);
  EXPECT_EQ(cell->rowHeaderCells(), rowHeaders);

  // The headers are children too, each with its place, and head nothing.
  QAccessibleInterface* header = columnHeaders[0];
  // The header stands in grid row 0, column 3: 0 * 4 + 3 = 3.
  EXPECT_EQ(grid->indexOfChild(header), 3);
  ASSERT_NE(header->tableCellInterface(), nullptr);
  EXPECT_EQ(header->tableCellInterface()->columnIndex(), 2);
  // Header positions use value-cell coordinates too: grid column 3 becomes 2, and grid row 0
  // becomes -1, just outside the table.
  EXPECT_EQ(header->tableCellInterface()->rowIndex(), -1);
  EXPECT_TRUE(header->tableCellInterface()->columnHeaderCells().isEmpty());
  EXPECT_EQ(table->cellAt(2, 0), nullptr) << "the BIOS row is hidden";
}

TEST_F(AccessibilityTest, CellsFollowTheGridAsItChanges) {
  QAccessibleTableInterface* table = TableOf(form->Grd2);
  ASSERT_NE(table, nullptr);
  // Fetched before the text changes, so the check below fails if the interface keeps a copy of the
  // text it had at this point.
  QAccessibleInterface* seconds = table->cellAt(0, 2);
  form->Grd2->SetCells(3, 1, "42");
  EXPECT_EQ(seconds->text(QAccessible::Name), "42");

  form->ReadBios->setChecked(true);
  EXPECT_EQ(table->rowCount(), 3);
  ASSERT_NE(table->cellAt(2, 0), nullptr);
  EXPECT_EQ(table->rowDescription(2), "BIOS Time");
  EXPECT_EQ(table->cellAt(2, 0)->tableCellInterface()->rowHeaderCells()[0]->text(QAccessible::Name),
            "BIOS Time");
  // Kept while its row disappears. The object has to stay callable afterwards and report itself
  // invalid, because a client may still hold the pointer.
  QAccessibleInterface* bios = table->cellAt(2, 0);
  form->ReadBios->setChecked(false);
  EXPECT_FALSE(bios->isValid());
}

TEST_F(AccessibilityTest, ButtonsAndCheckBoxesCanBeFoundAndPressed) {
  QAccessibleInterface* readBios = QAccessible::queryAccessibleInterface(form->ReadBios);
  ASSERT_NE(readBios, nullptr);
  EXPECT_EQ(readBios->role(), QAccessible::CheckBox);
  EXPECT_EQ(readBios->text(QAccessible::Name), "Read Bios");
  ASSERT_NE(readBios->actionInterface(), nullptr);
  readBios->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  // RowCount includes the fixed row: one row of titles and three of values, the BIOS row among
  // them.
  EXPECT_EQ(form->Grd1->RowCount(), 4) << "the click handler ran";

  QAccessibleInterface* simulate = QAccessible::queryAccessibleInterface(form->BSim);
  EXPECT_EQ(simulate->role(), QAccessible::Button);
  EXPECT_EQ(simulate->text(QAccessible::Name), "Simulate");
  EXPECT_EQ(simulate->text(QAccessible::Description), "Simulate Year 2000 shift");
  simulate->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press animates the button and clicks it from the event loop.
  EXPECT_TRUE(QTest::qWaitFor([] { return StartPending; })) << "pressed as a click";
}

// The power buttons are controls of the window, as laid out, and labelled by
// the group whose frame they stand in.
TEST_F(AccessibilityTest, PowerButtonsAreLabelledByTheirGroup) {
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(form->PowerGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  EXPECT_EQ(group->text(QAccessible::Name), "POWER.EXE");
  EXPECT_EQ(group->text(QAccessible::Description), "Check Power.exe status");

  std::vector<QAccessibleInterface*> labelled;
  // The relation is checked from both ends: the group lists the buttons as Labelled, and further
  // down a button lists the group as its Label.
  for (const auto& [other, relation] : group->relations(QAccessible::Labelled)) {
    EXPECT_EQ(relation, QAccessible::Labelled);
    labelled.push_back(other);
  }
  std::vector<QAccessibleInterface*> buttons;
  for (TRadioButton* button : {form->PowerOff, form->PowerStd, form->PowerAdv}) {
    QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(radio, nullptr);
    buttons.push_back(radio);
    EXPECT_EQ(radio->role(), QAccessible::RadioButton);
    EXPECT_EQ(radio->text(QAccessible::Name), button->text());
    // The buttons are not children of the group in the tree, so the label relation is what ties
    // them to it.
    EXPECT_EQ(radio->parent()->object(), form->centralWidget()) << "a control of the window";
    const auto labels = radio->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1) << button->objectName().toStdString();
    EXPECT_EQ(labels[0].first, group);
    EXPECT_EQ(labels[0].second, QAccessible::Label);
  }
  // Comparing the vectors fixes the order as well: off, standard, advanced, with no further widget
  // labelled.
  EXPECT_EQ(labelled, buttons);

  QAccessibleInterface* standard = buttons[1];
  EXPECT_TRUE(standard->state().checkable);
  EXPECT_FALSE(standard->state().checked);
  int clicks = 0;
  // Replaces whatever handler the form had installed, so the press below is counted here and does
  // not run the form's own action.
  form->PowerStd->OnClick = [&clicks] { ++clicks; };
  ASSERT_NE(standard->actionInterface(), nullptr);
  standard->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(standard->state().checked);
  EXPECT_EQ(clicks, 1) << "pressed as a click";
}

TEST_F(AccessibilityTest, TheCountFieldIsNamedByItsLabel) {
  QAccessibleInterface* count = QAccessible::queryAccessibleInterface(form->Edit3);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->text(QAccessible::Name), "CMOS readings");
  EXPECT_EQ(count->text(QAccessible::Value), "0");
}

TEST_F(AccessibilityTest, EveryControlIsInTheWindowsAccessibleTree) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&*form);
  ASSERT_NE(window, nullptr);
  int found = 0;
  // A std::function, because the lambda has to call itself and can do so through this captured
  // variable.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (node->object() == form->Grd1 || node->object() == form->Grd2 ||
        node->object() == form->BSim || node->object() == form->PowerGroup) {
      ++found;
    }
    for (int i = 0; i < node->childCount(); ++i) {
      // Null children and nodes without a QObject are passed over together with their subtrees;
      // the controls looked for are widgets and do have one.
      if (QAccessibleInterface* child = node->child(i); child && child->object()) walk(child);
    }
  };
  walk(window);
  // The count grows on each visit, so 4 fails both when a control is unreachable and when one is
  // reached twice.
  EXPECT_EQ(found, 4);
}

}  // namespace
}  // namespace kronvel
