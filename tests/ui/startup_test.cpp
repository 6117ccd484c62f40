// SPDX-License-Identifier: MIT
// Window creation: the arguments, the centring, the timer and the reference
// value of the CMOS readings count.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenuBar>
#include <QWindow>

#include "form_fixture.h"
#include "pc/rtc_registers.h"
#include "recording_pc.h"
#include "ui/classic_screen.h"
#include "ui/event_timer.h"

namespace kronvel {
namespace {

using testing::Form;

struct ArgumentsCase {
  const char* name;
  QStringList arguments;
  // Expected for all three effects at once: the global AutoMode, the checked AdjustCheck and the
  // minimised window.
  bool automatic;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by its name
// when a test fails.
void PrintTo(const ArgumentsCase& c, std::ostream* os) {
  *os << c.name;
}

class StartupArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartupArgumentsTest, OnlyTheSingleUpperCaseAStartsMinimisedWithTheCorrectionOn) {
  // Declared before the form, so it is destroyed after it: the form works on this machine by
  // reference.
  RecordingPc pc;
  Form form(pc, GetParam().arguments);
  const bool automatic = GetParam().automatic;
  EXPECT_EQ(AutoMode, automatic);
  EXPECT_EQ(form->AdjustCheck->isChecked(), automatic);
  EXPECT_EQ(form->windowState().testFlag(Qt::WindowMinimized), automatic);
}

// Each name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores: the arguments A and B are written A_B.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartupArgumentsTest,
                         ::testing::Values(ArgumentsCase{"A", {"A"}, true},
                                           ArgumentsCase{"a", {"a"}, false},
                                           ArgumentsCase{"AA", {"AA"}, false},
                                           ArgumentsCase{"A_B", {"A", "B"}, false},
                                           ArgumentsCase{"none", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CentringCase {
  QSize outer;
  QPoint topLeft;
};

class CentringTest : public ::testing::TestWithParam<CentringCase> {};

// The spare space on a 640 by 480 screen is halved on each axis. Width 455 leaves 185, giving 92;
// width 643 leaves -3, giving -1, where rounding down would give -2. Height 481 leaves -1, giving
// 0.
TEST_P(CentringTest, HalvesTruncateTowardZero) {
  EXPECT_EQ(CentredOnClassicScreen(GetParam().outer), GetParam().topLeft);
}

INSTANTIATE_TEST_SUITE_P(OuterSizes, CentringTest,
                         ::testing::Values(CentringCase{{455, 481}, {92, 0}},
                                           CentringCase{{455, 500}, {92, -10}},
                                           CentringCase{{640, 480}, {0, 0}},
                                           CentringCase{{643, 483}, {-1, -1}},
                                           CentringCase{{451, 432}, {94, 24}}));

TEST(StartupTest, WindowIsCentredOnTheClassicScreenByItsOuterSize) {
  RecordingPc pc;
  Form form(pc);
  const QMargins frame = form->windowHandle()->frameMargins();
  // Adds the left and right margins to the width, the top and bottom ones to the height.
  const QSize outer = form->size().grownBy(frame);
  EXPECT_EQ(form->pos(), CentredOnClassicScreen(outer));
  EXPECT_EQ(outer.height(), 409 + form->menuBar()->height() + frame.top() + frame.bottom());
}

TEST(StartupTest, CreationEnablesTheTimerAndCreatesTheTickAccumulator) {
  RecordingPc pc;
  ResetProgramState();
  TForm1 form(pc, {});
  EXPECT_TRUE(form.Timer1->Enabled());
  EXPECT_NE(TickTimer, nullptr);
  EXPECT_EQ(Form1, &form);
}

TEST(StartupTest, DestructionFreesTheTickAccumulator) {
  RecordingPc pc;
  { Form form(pc); }
  EXPECT_EQ(TickTimer, nullptr);
  EXPECT_EQ(Form1, nullptr);
}

TEST(StartupTest, CreationTakesRegisterDDecodedAsTheReferenceAndZeroesTheCount) {
  RecordingPc pc;
  pc.cmos[rtc::kRegD] = 0x80;
  ResetProgramState();
  // Not zero, so that the zero expected below can only come from creating the form; set after the
  // reset, which could otherwise overwrite it.
  CmosReadCount = 7;
  TForm1 form(pc, {});
  // Creation leaves the timer enabled; stopped here, it cannot fire before the checks.
  form.Timer1->SetEnabled(false);
  // The register's byte is read as two decimal digits: 0x80 gives 80, not 128.
  EXPECT_EQ(CmosReference, 80);
  EXPECT_EQ(CmosReadCount, 0);
  EXPECT_EQ(pc.selectedRtcIndex(), rtc::kRegD) << "register D is the last one selected";
}

}  // namespace
}  // namespace kronvel
