// SPDX-License-Identifier: MIT
// Which window events run the form's paint, and what the paint prepares.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "form_fixture.h"
#include "pc/services.h"
#include "recording_pc.h"
#include "ui/combo_box.h"
#include "ui/radio_button.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using testing::Form;

// Every paint of the form starts its power step with one installation check,
// so the checks count the paints.
class FormPaintTest : public ::testing::Test {
 protected:
  // Matches both the vector and AX, so other multiplex calls recorded by the PC are left out; a
  // match adds 1, anything else 0. The count runs from the start of the test, so a test that looks
  // at one step compares with a value taken before it.
  size_t Paints() const {
    size_t checks = 0;
    for (const PcOp& op : pc.interrupts()) {
      checks += op.vector == kMultiplexVector && op.regsIn.ax == power::kInstallationCheck;
    }
    return checks;
  }
  // A paint can queue further events, such as the redraws after hiding a button. Five rounds with
  // 10 ms waits let such followers arrive before the count is read.
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QTest::qWait(10);
    }
  }

  // Belongs to the fixture, so it outlives the Form that each test body builds on it.
  RecordingPc pc;
};

TEST_F(FormPaintTest, ShowingTheWindowPaintsItOnceAndThePaintsOwnChangesSettle) {
  Form form(pc);
  EXPECT_EQ(Paints(), 0u) << "creation paints nothing";
  form.ShowAndPaint();
  Settle();
  // This paint found no power manager and hid the buttons and showed the label;
  // those changes redraw controls, not the form.
  EXPECT_EQ(Paints(), 1u);
  EXPECT_TRUE(form->PowerOff->isHidden());
}

TEST_F(FormPaintTest, ControlsRedrawingThemselvesDoNotPaintTheForm) {
  Form form(pc);
  form.ShowAndPaint();
  Settle();
  // Read after Settle(), so a late event from showing the window is not blamed on the changes
  // below.
  const size_t before = Paints();
  form->Edit3->setText("12");
  form->NotInstalled->hide();
  form->NotInstalled->show();
  form->Grd1->SetCells(1, 1, "31");
  form->ComboBox1->SetItemIndex(3);
  form->ComboBox2->setEditText("7");
  form->BSim->update();
  form->centralWidget()->update();
  form->update();
  Settle();
  EXPECT_EQ(Paints(), before);
}

TEST_F(FormPaintTest, RestoringFromAnIconPaintsAndTheIconItselfDoesNot) {
  Form form(pc);
  form.ShowAndPaint();
  const size_t shown = Paints();
  form->showMinimized();
  Settle();
  EXPECT_EQ(Paints(), shown);
  form->showNormal();
  Settle();
  EXPECT_EQ(Paints(), shown + 1);
}

TEST_F(FormPaintTest, ShowingAgainAfterHidingPaints) {
  Form form(pc);
  form.ShowAndPaint();
  form->hide();
  Settle();
  const size_t hidden = Paints();
  form.ShowAndPaint();
  Settle();
  EXPECT_EQ(Paints(), hidden + 1);
}

TEST_F(FormPaintTest, AnAutomaticStartOpensAsAnIconWithoutPainting) {
  Form form(pc, {"A"});
  // Plain show() here: ShowAndPaint() waits for a paint request, and the test expects none until
  // showNormal().
  form->show();
  Settle();
  EXPECT_EQ(Paints(), 0u);
  form->showNormal();
  Settle();
  EXPECT_EQ(Paints(), 1u);
}

TEST_F(FormPaintTest, PaintSizesAndTitlesBothGridsAndHidesTheirSelection) {
  Form form(pc);
  form->FormPaint();
  const char* dateTitles[] = {"", "Day", "Month", "Year"};
  const char* timeTitles[] = {"", "Hour", "Minutes", "Seconds"};
  const char* dateRows[] = {"DOS  Date", "RTC  Date", "BIOS Date"};
  const char* timeRows[] = {"DOS  Time", "RTC  Time", "BIOS Time"};
  for (int col = 0; col < 4; ++col) {
    EXPECT_EQ(form->Grd1->Cells(col, 0), dateTitles[col]);
    EXPECT_EQ(form->Grd2->Cells(col, 0), timeTitles[col]);
  }
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(form->Grd1->Cells(0, row), dateRows[row - 1]);
    EXPECT_EQ(form->Grd2->Cells(0, row), timeRows[row - 1]);
  }
  for (TStringGrid* grid : {form->Grd1, form->Grd2}) {
    EXPECT_EQ(grid->size(), QSize(400, 96));
    // The titled cells end at column 3, row 3, so a selection at 5,5 lies beyond them and nothing
    // is highlighted.
    EXPECT_EQ(grid->Selection(), (TGridRect{5, 5, 5, 5}));
    // Spoils the size, so the second FormPaint() must set it again and cannot pass on the first
    // call's work.
    grid->resize(10, 10);
  }
  form->FormPaint();
  EXPECT_EQ(form->Grd1->size(), QSize(400, 96));
  EXPECT_EQ(form->Grd2->size(), QSize(400, 96));
}

}  // namespace
}  // namespace kronvel
