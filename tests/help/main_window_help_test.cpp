// SPDX-License-Identifier: MIT
// The main window's help handlers, driven through its controls with a recording
// help engine: which keys ask for help, which topics, and the About box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "emulated/emulated_pc.h"
#include "recording_help_engine.h"
#include "ui/about_box.h"
#include "ui/help_requests.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives TForm1 with synthetic key clicks and menu actions, then compares what reached a
// RecordingHelpEngine with the expected call lines. The fixture registers the help file name and
// the engine before each test and withdraws the engine afterwards, because the engine is a member
// and goes away with the fixture. The engine answers kHelpDone unless a test scripts another
// result, so a help request normally runs to both of its calls. The About tests build on the same
// fixture and add a box of their own.
class MainWindowHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHelpFile(QStringLiteral("kronvel2.HLP"));
    SetHelpEngine(&engine_);
  }
  void TearDown() override { SetHelpEngine(nullptr); }

  // One topic request is two engine calls: a plain command whose data prints as 0, then the macro
  // command whose text Summary() shows in place of the data. The order counts, since the vectors
  // are compared element by element.
  std::vector<std::string> JumpTo(const std::string& topic) const {
    return {"0003h kronvel2.HLP 0", "0102h kronvel2.HLP JumpID(\"\",\"" + topic + "\")"};
  }

  VirtualTimeSource time_;
  EmulatedPc pc_{time_, MachineConfig{}};
  // Built from pc_, which runs on time_, so the three must stay declared in this order;
  // destruction then takes the form down first.
  TForm1 form_{pc_, {}};
  RecordingHelpEngine engine_;
};

QWidget* ControlOf(TForm1& form, const char* name) {
  QWidget* control = form.findChild<QWidget*>(QString::fromUtf8(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

struct TopicCase {
  const char* control;
  const char* topic;
};

const TopicCase kF1Topics[] = {{"AdjustCheck", "Year2000"},
                               {"ReadBios", "ReadBios"},
                               {"ChangeDos", "changedosdate"},
                               {"Edit3", "CMOSReadings"}};

TEST_F(MainWindowHelp, F1InEachHelpedControlOpensItsTopicWhateverTheShiftKeys) {
  const Qt::KeyboardModifiers shifts[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::AltModifier, Qt::ShiftModifier | Qt::ControlModifier};
  for (const TopicCase& c : kF1Topics) {
    for (Qt::KeyboardModifiers shift : shifts) {
      // The engine keeps its calls from one click to the next; without this the second round would
      // compare four lines with two.
      engine_.calls.clear();
      QTest::keyClick(ControlOf(form_, c.control), Qt::Key_F1, shift);
      EXPECT_EQ(engine_.Summary(), JumpTo(c.topic)) << c.control << " shift " << shift.toInt();
      for (const HelpCall& call : engine_.calls) EXPECT_EQ(call.owner, &form_);
    }
  }
}

TEST_F(MainWindowHelp, OtherKeysInTheHelpedControlsAskForNothing) {
  const Qt::Key keys[] = {Qt::Key_F2, Qt::Key_F10, Qt::Key_Help, Qt::Key_A, Qt::Key_Space};
  for (const TopicCase& c : kF1Topics) {
    for (Qt::Key key : keys) QTest::keyClick(ControlOf(form_, c.control), key);
  }
  // Nothing is cleared between the clicks, so this one check covers every control and key pressed
  // above.
  EXPECT_THAT(engine_.Summary(), IsEmpty());
}

TEST_F(MainWindowHelp, F1InAnyOtherControlAsksForNothing) {
  const char* others[] = {"BSim",     "BRes",     "ComboBox1", "ComboBox2", "PowerOff",
                          "PowerStd", "PowerAdv", "Grd1",      "Grd2"};
  for (const char* name : others) {
    if (QWidget* control = ControlOf(form_, name)) QTest::keyClick(control, Qt::Key_F1);
  }
  QTest::keyClick(&form_, Qt::Key_F1);
  EXPECT_THAT(engine_.Summary(), IsEmpty());
}

TEST_F(MainWindowHelp, UsingKronvelOpensTheMainTopic) {
  form_.UsingKronvel1->trigger();
  EXPECT_EQ(engine_.Summary(), JumpTo("Main"));
}

TEST_F(MainWindowHelp, AFailedContentsRequestFromF1AsksForNoJump) {
  // Only the first call gets the failure. A second call would be answered kHelpDone and still
  // recorded, so a jump sent regardless would show as an extra line.
  engine_.results = {kHelpFailed};
  QTest::keyClick(ControlOf(form_, "ChangeDos"), Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_THAT(engine_.Summary(), ElementsAre("0003h kronvel2.HLP 0"));
}

class MainWindowAbout : public MainWindowHelp {
 protected:
  void SetUp() override {
    MainWindowHelp::SetUp();
    AboutBox = &box_;
  }
  void TearDown() override {
    // The global must let go of box_ before the fixture destroys it.
    AboutBox = nullptr;
    MainWindowHelp::TearDown();
  }

  TAboutBox box_;
};

TEST_F(MainWindowAbout, AboutShowsTheOneBoxAndAgainOnlyBringsItToTheFront) {
  form_.About1->trigger();
  EXPECT_TRUE(box_.isVisible());
  const QPoint place = box_.pos();
  form_.About1->trigger();
  EXPECT_TRUE(box_.isVisible());
  EXPECT_EQ(box_.pos(), place);
  // A modal box would be returned here and would block the main window's input.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window goes on working";

  box_.OKButton->click();
  EXPECT_FALSE(box_.isVisible());
  form_.About1->trigger();
  EXPECT_TRUE(box_.isVisible());
  EXPECT_EQ(box_.pos(), place);
  EXPECT_THAT(engine_.Summary(), IsEmpty()) << "About asks for no help";
}

}  // namespace
}  // namespace kronvel
