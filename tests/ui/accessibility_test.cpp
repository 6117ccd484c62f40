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

#include "form_fixture.h"
#include "recording_pc.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using testing::Form;

class AccessibilityTest : public ::testing::Test {
 protected:
  AccessibilityTest() {
    form->FormPaint();
    form->Grd1->SetCells(3, 2, "1999");
  }

  static QAccessibleTableInterface* TableOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->tableInterface() : nullptr;
  }

  RecordingPc pc;
  Form form{pc};
};

TEST_F(AccessibilityTest, GridIsATableWhoseCellsCarryTheirTextsAndHeaders) {
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(form->Grd1);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->role(), QAccessible::Table);
  EXPECT_EQ(grid->text(QAccessible::Name), "Dates");
  QAccessibleTableInterface* table = grid->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->columnCount(), 4);
  EXPECT_EQ(grid->childCount(), 12);

  QAccessibleInterface* year = table->cellAt(2, 3);
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->text(QAccessible::Name), "1999");
  EXPECT_EQ(year->role(), QAccessible::Cell);
  EXPECT_EQ(year->parent(), grid);
  EXPECT_EQ(grid->indexOfChild(year), 2 * 4 + 3);
  EXPECT_EQ(grid->child(2 * 4 + 3), year);
  QAccessibleTableCellInterface* cell = year->tableCellInterface();
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->columnHeaderCells().size(), 1);
  EXPECT_EQ(cell->columnHeaderCells()[0]->text(QAccessible::Name), "Year");
  EXPECT_EQ(cell->rowHeaderCells()[0]->text(QAccessible::Name), "RTC  Date");
  EXPECT_FALSE(cell->isSelected()) << "the selection lies outside the grid";
  EXPECT_EQ(table->cellAt(0, 1)->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(table->cellAt(1, 0)->role(), QAccessible::RowHeader);
  EXPECT_EQ(table->cellAt(3, 0), nullptr) << "the BIOS row is hidden";
}

TEST_F(AccessibilityTest, CellsFollowTheGridAsItChanges) {
  QAccessibleTableInterface* table = TableOf(form->Grd2);
  ASSERT_NE(table, nullptr);
  QAccessibleInterface* seconds = table->cellAt(1, 3);
  form->Grd2->SetCells(3, 1, "42");
  EXPECT_EQ(seconds->text(QAccessible::Name), "42");

  form->ReadBios->setChecked(true);
  EXPECT_EQ(table->rowCount(), 4);
  ASSERT_NE(table->cellAt(3, 0), nullptr);
  EXPECT_EQ(table->cellAt(3, 0)->text(QAccessible::Name), "BIOS Time");
  QAccessibleInterface* bios = table->cellAt(3, 1);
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
  EXPECT_EQ(form->Grd1->RowCount(), 4) << "the click handler ran";

  QAccessibleInterface* simulate = QAccessible::queryAccessibleInterface(form->BSim);
  EXPECT_EQ(simulate->role(), QAccessible::Button);
  EXPECT_EQ(simulate->text(QAccessible::Name), "Simulate");
  EXPECT_EQ(simulate->text(QAccessible::Description), "Simulate Year 2000 shift");
  simulate->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The press animates the button and clicks it from the event loop.
  EXPECT_TRUE(QTest::qWaitFor([] { return StartPending; })) << "pressed as a click";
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
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    if (node->object() == form->Grd1 || node->object() == form->Grd2 ||
        node->object() == form->BSim || node->object() == form->PowerGroup) {
      ++found;
    }
    for (int i = 0; i < node->childCount(); ++i) {
      if (QAccessibleInterface* child = node->child(i); child && child->object()) walk(child);
    }
  };
  walk(window);
  EXPECT_EQ(found, 4);
}

}  // namespace
}  // namespace kronvel
