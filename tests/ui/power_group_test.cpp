// SPDX-License-Identifier: MIT
// The power manager's group at paint, at every tick and on the user's clicks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "form_fixture.h"
#include "pc/services.h"
#include "recording_pc.h"
#include "ui/combo_box.h"
#include "ui/radio_button.h"

namespace kronvel {
namespace {

using ::testing::ElementsAre;
using testing::Form;
using ::testing::IsEmpty;

// A scripted power manager: the installation check answers `signature`, the
// state read answers `state`; every state written is recorded.
class PowerGroupTest : public ::testing::Test {
 protected:
  // The handler is in place before the form is built, so a call made during construction is
  // answered too. It reads `signature` and `state` at every call, so a test changes the machine's
  // answers just by assigning them.
  PowerGroupTest() {
    pc.onIntr(kMultiplexVector, 0x54, [this](Regs& r) {
      if (r.ax == power::kInstallationCheck) r.bx = signature;
      if (r.ax == power::kStateControl && r.bh() == power::kGetState) r.setBl(state);
      // A write is only recorded and `state` stays as it was, so the next read still gives the old
      // state. Several tests rely on this manager that does not follow the program.
      if (r.ax == power::kStateControl && r.bh() == power::kSetState) written.push_back(r.bl());
    });
    form = std::make_unique<Form>(pc);
  }

  TForm1& window() { return **form; }
  // The order is off, standard, advanced, as in Checks(), so the expected vectors of both read
  // alike.
  std::vector<bool> Looks3D() {
    return {window().PowerOff->Ctl3D(), window().PowerStd->Ctl3D(), window().PowerAdv->Ctl3D()};
  }
  std::vector<bool> Checks() {
    return {window().PowerOff->Checked(), window().PowerStd->Checked(),
            window().PowerAdv->Checked()};
  }
  size_t StateReads() {
    size_t reads = 0;
    // Counts only what the trace still holds; a test that wants the reads of one step calls
    // clearTrace() before it.
    for (const PcOp& op : pc.interrupts()) {
      reads += op.vector == kMultiplexVector && op.regsIn.ax == power::kStateControl &&
               op.regsIn.bh() == power::kGetState;
    }
    return reads;
  }

  RecordingPc pc;
  uint16_t signature = power::kInstalledSignature;
  uint8_t state = power::kStateStd;
  std::vector<uint8_t> written;
  // Declared after `pc`, on which it is built, so it is destroyed first.
  std::unique_ptr<Form> form;
};

struct InstallationCase {
  uint16_t bx;
  bool installed;
};

class PowerInstallationTest : public PowerGroupTest,
                              public ::testing::WithParamInterface<InstallationCase> {};

TEST_P(PowerInstallationTest, PaintShowsTheButtonsOnlyForTheFullSignature) {
  // The form already exists here, so the new answer counts from the paint on.
  signature = GetParam().bx;
  window().FormPaint();
  const bool installed = GetParam().installed;
  EXPECT_EQ(window().PowerGroup->isEnabled(), installed);
  EXPECT_EQ(window().PowerOff->isHidden(), !installed);
  EXPECT_EQ(window().PowerStd->isHidden(), !installed);
  EXPECT_EQ(window().PowerAdv->isHidden(), !installed);
  EXPECT_EQ(window().NotInstalled->isHidden(), installed);
  // The state is asked for only once the check has succeeded, and then once per paint.
  EXPECT_EQ(StateReads(), installed ? 1u : 0u);
}

// Near misses show that the whole word is compared: 0x4D50 has the right bytes swapped, and 0x504E
// differs only in its low byte.
INSTANTIATE_TEST_SUITE_P(Signatures, PowerInstallationTest,
                         ::testing::Values(InstallationCase{0x504D, true},
                                           InstallationCase{0x4D50, false},
                                           InstallationCase{0x0000, false},
                                           InstallationCase{0x504E, false},
                                           InstallationCase{0xFFFF, false}));

TEST_F(PowerGroupTest, PaintGivesTheCurrentStateThe3DLookAndNoCheck) {
  window().FormPaint();
  // The scripted state is kStateStd, whose value is 2, so the middle button is the one marked
  // below.
  EXPECT_EQ(PowerState, 2);
  EXPECT_EQ(Looks3D(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
  EXPECT_THAT(written, IsEmpty());
}

TEST_F(PowerGroupTest, TickChecksTheStateAndWritesItBackOnceWhileItStays) {
  window().FormPaint();
  form->Tick();
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
  // The write comes with the check moving to the button. The two ticks below find it already
  // there, so the list stays at a single 2.
  EXPECT_THAT(written, ElementsAre(2));
  form->Tick();
  form->Tick();
  EXPECT_THAT(written, ElementsAre(2));
}

TEST_F(PowerGroupTest, ANewStateMovesTheCheckAndThe3DLookFollowsAtTheNextPaint) {
  window().FormPaint();
  form->Tick();
  state = power::kStateAdv;
  form->Tick();
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
  EXPECT_THAT(written, ElementsAre(2, 3));
  // The tick moved the check to the advanced button but left the looks alone; only the paint below
  // adds the new one.
  EXPECT_EQ(Looks3D(), (std::vector<bool>{false, true, false}));
  window().FormPaint();
  EXPECT_EQ(Looks3D(), (std::vector<bool>{false, true, true})) << "a look once given stays";
}

TEST_F(PowerGroupTest, UnknownStatesAreKeptButMarkNothing) {
  // The known states are 0, 2 and 3, so 1 falls in the gap between them, 4 lies just past the end
  // and 255 is the largest byte.
  for (uint8_t unknown : {uint8_t{1}, uint8_t{4}, uint8_t{255}}) {
    state = unknown;
    window().FormPaint();
    form->Tick();
    EXPECT_EQ(PowerState, unknown);
  }
  EXPECT_EQ(Looks3D(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
  EXPECT_THAT(written, IsEmpty());
}

TEST_F(PowerGroupTest, NotInstalledStopsTheTickReadingAndKeepsTheLastState) {
  window().FormPaint();
  signature = 0;
  window().FormPaint();
  // Drops the state read of the first paint, so the count below covers the tick alone.
  pc.clearTrace();
  state = power::kStateOff;
  form->Tick();
  EXPECT_EQ(StateReads(), 0u);
  // The manager would now answer kStateOff, so a 2 here can only be the value kept from the first
  // paint.
  EXPECT_EQ(PowerState, 2);
}

TEST_F(PowerGroupTest, TicksBeforeTheFirstPaintReadTheStateWithoutAnInstallationCheck) {
  // No paint follows, so this answer is never asked for and the tick reads the state regardless.
  signature = 0;
  form->Tick();
  EXPECT_EQ(StateReads(), 1u);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
  EXPECT_THAT(written, ElementsAre(2));
}

TEST_F(PowerGroupTest, ClickingAButtonSetsItsStateOnceAndTheCheckedOneNothing) {
  window().FormPaint();
  form->Tick();
  // Forgets the 2 written by the tick, leaving only what the clicks write.
  written.clear();
  form->ShowAndPaint();
  QTest::mouseClick(window().PowerOff, Qt::LeftButton);
  // The first click has already checked this button, so the second adds no write and the list
  // holds a single 0.
  QTest::mouseClick(window().PowerOff, Qt::LeftButton);
  EXPECT_THAT(written, ElementsAre(0));
  EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false}));

  // The manager kept its state: the next tick checks it and writes it back.
  form->Tick();
  // `state` is still 2 after the click wrote 0, so the tick moves the check back to the standard
  // button and writes 2 again.
  EXPECT_THAT(written, ElementsAre(0, 2));
}

TEST_F(PowerGroupTest, AStateTheProgramDoesNotKnowLeavesTheUsersCheck) {
  window().FormPaint();
  form->ShowAndPaint();
  QTest::mouseClick(window().PowerAdv, Qt::LeftButton);
  // State 1 belongs to no button, so the tick neither moves the check nor writes; the 3 below
  // comes from the click.
  state = 1;
  form->Tick();
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, true}));
  EXPECT_THAT(written, ElementsAre(3));
}

// As on the platform the window follows, Tab enters the group at its checked
// button and leaves it from there; Up and Down move within the group, the check
// (and the state) going along. A new state moves the Tab stop with the check.
TEST_F(PowerGroupTest, TabLandsOnTheCheckedButtonAndUpAndDownMoveWithinTheGroup) {
  state = power::kStateAdv;
  window().FormPaint();
  form->Tick();
  form->ShowAndPaint();
  window().activateWindow();
  // Without an active window focusWidget() is null, and the key clicks below would have no widget
  // to go to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  const auto focus = [] { return QApplication::focusWidget(); };
  // Puts the focus on `from` by hand, sends the key and returns the widget the focus ends on, so
  // each expectation is independent of where the last one left it.
  const auto tabFrom = [&focus](QWidget* from, Qt::Key key = Qt::Key_Tab) {
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focus(), key);
    return focus();
  };
  EXPECT_EQ(tabFrom(window().Edit3), window().PowerAdv);
  EXPECT_EQ(tabFrom(window().PowerAdv), window().ComboBox1);
  EXPECT_EQ(tabFrom(window().ComboBox1, Qt::Key_Backtab), window().PowerAdv);

  // Drops the write the tick made when it checked the advanced button, so the list holds only what
  // the arrow keys cause.
  written.clear();
  QTest::keyClick(focus(), Qt::Key_Up);
  EXPECT_EQ(focus(), window().PowerStd);
  QTest::keyClick(focus(), Qt::Key_Up);
  EXPECT_EQ(focus(), window().PowerOff);
  QTest::keyClick(focus(), Qt::Key_Down);
  EXPECT_EQ(focus(), window().PowerStd);
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
  // Up, Up, Down from the advanced button passes standard, off and standard again, with one write
  // for each move.
  EXPECT_THAT(written, ElementsAre(power::kStateStd, power::kStateOff, power::kStateStd));
  EXPECT_EQ(tabFrom(window().Edit3), window().PowerStd);

  state = power::kStateOff;
  // The check stood on the standard button after the arrow keys; this tick moves it to off, and
  // the Tab stop has to follow without any key or click.
  form->Tick();
  EXPECT_EQ(tabFrom(window().Edit3), window().PowerOff);
  EXPECT_EQ(tabFrom(window().PowerOff), window().ComboBox1);
}

}  // namespace
}  // namespace kronvel
