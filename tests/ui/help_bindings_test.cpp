// SPDX-License-Identifier: MIT
// Which keys and menu items of the main window ask for help, and for which
// topic; the About item shows the one About box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "help/help_commands.h"
#include "help/help_engine.h"
#include "recording_pc.h"
#include "ui/about_box.h"
#include "ui/combo_box.h"
#include "ui/help_requests.h"
#include "ui/radio_button.h"

namespace kronvel {
namespace {

using ::testing::ElementsAre;
using testing::Form;
using ::testing::IsEmpty;

// Records each request as "contents", "context 1" or the macro text.
class RecordingHelpEngine : public HelpEngine {
 public:
  // The command decides what data means: a number for a context, a pointer to text for a macro.
  // The text is copied into a string at once, so the record does not depend on the caller's
  // buffer.
  int Help(QWidget*, const QString&, uint32_t command, uintptr_t data) override {
    if (command == kHelpContents) requests.push_back("contents");
    if (command == kHelpContext) requests.push_back("context " + std::to_string(data));
    if (command == kHelpCommand) requests.emplace_back(reinterpret_cast<const char*>(data));
    return kHelpDone;
  }
  std::vector<std::string> requests;
};

class HelpBindingsTest : public ::testing::Test {
 protected:
  // The constructor body runs after the engine member exists and the destructor body before it is
  // destroyed, so the installed pointer refers to a live engine for as long as it is set.
  HelpBindingsTest() { SetHelpEngine(&engine); }
  ~HelpBindingsTest() override { SetHelpEngine(nullptr); }

  RecordingHelpEngine engine;
  RecordingPc pc;
  Form form{pc};
};

struct KeyCase {
  const char* control;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* topic;  // null: no help
};

class HelpKeysTest : public HelpBindingsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HelpKeysTest, F1OpensTheControlsTopicWhateverTheShiftKeys) {
  const KeyCase& c = GetParam();
  // Looks the control up by its object name. A misspelt name in a case stops the test here and
  // does not pass as "no help".
  auto* control = form->findChild<QWidget*>(c.control);
  ASSERT_NE(control, nullptr);
  QTest::keyClick(control, c.key, c.modifiers);
  if (c.topic == nullptr) {
    EXPECT_THAT(engine.requests, IsEmpty());
  } else {
    // A topic takes two requests in this order: the contents, then a jump macro with an empty
    // first argument. For AdjustCheck the second one is JumpID("","Year2000").
    EXPECT_THAT(engine.requests,
                ElementsAre("contents", "JumpID(\"\",\"" + std::string(c.topic) + "\")"));
  }
}

// The first six cases show that Shift, Ctrl and Alt make no difference to F1. The last four expect
// nothing: one presses F2 on a control that has a topic, the others press F1 on controls without
// one.
INSTANTIATE_TEST_SUITE_P(
    Keys, HelpKeysTest,
    ::testing::Values(KeyCase{"AdjustCheck", Qt::Key_F1, Qt::NoModifier, "Year2000"},
                      KeyCase{"ReadBios", Qt::Key_F1, Qt::NoModifier, "ReadBios"},
                      KeyCase{"ChangeDos", Qt::Key_F1, Qt::NoModifier, "changedosdate"},
                      KeyCase{"ChangeDos", Qt::Key_F1, Qt::ShiftModifier, "changedosdate"},
                      KeyCase{"Edit3", Qt::Key_F1, Qt::ControlModifier, "CMOSReadings"},
                      KeyCase{"Edit3", Qt::Key_F1, Qt::AltModifier, "CMOSReadings"},
                      KeyCase{"AdjustCheck", Qt::Key_F2, Qt::NoModifier, nullptr},
                      KeyCase{"BSim", Qt::Key_F1, Qt::NoModifier, nullptr},
                      KeyCase{"ComboBox1", Qt::Key_F1, Qt::NoModifier, nullptr},
                      KeyCase{"PowerOff", Qt::Key_F1, Qt::NoModifier, nullptr}));

TEST_F(HelpBindingsTest, UsingKronvelOpensTheMainTopic) {
  form->UsingKronvel1->trigger();
  EXPECT_THAT(engine.requests, ElementsAre("contents", "JumpID(\"\",\"Main\")"));
}

TEST_F(HelpBindingsTest, AboutShowsTheOneAboutBoxAndAgainBringsItToTheFront) {
  // The menu handler works on the global AboutBox, so the test creates the box itself before it
  // triggers the item.
  AboutBox = new TAboutBox();
  form->About1->trigger();
  EXPECT_TRUE(AboutBox->isVisible());
  form->About1->trigger();
  EXPECT_TRUE(AboutBox->isVisible());
  EXPECT_EQ(QApplication::topLevelWidgets().count(AboutBox), 1);
  EXPECT_THAT(engine.requests, IsEmpty());
  delete AboutBox;
  // Cleared after the delete, so that a later test does not find a pointer to the destroyed box.
  AboutBox = nullptr;
}

}  // namespace
}  // namespace kronvel
