// SPDX-License-Identifier: MIT
// Texts typed into the selectors' edit fields, or set there through the
// accessibility interface, are never a choice: the start takes only a selected
// list item, and such a text ends the start request in the error box, with
// nothing written to the clocks.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "faulty_machine.h"
#include "modal_script.h"
#include "ui/combo_box.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

struct Typed {
  const char* name;
  bool intoTests;     // ComboBox1, else ComboBox2
  const char* text;   // typed after clearing the field
  const char* error;  // the error box's text
};

void PrintTo(const Typed& typed, std::ostream* os) {
  *os << typed.name;
}

// Simulate with the text in place: the error box, no clock touched, and a
// list item chosen again starts normally.
void ExpectTheErrorBoxAndNoClockWritten(testing::FaultyMachine& machine, TComboBox* box,
                                        const char* error) {
  TForm1& form = machine.form();
  EXPECT_EQ(box->ItemIndex(), -1);

  form.Simulate1->trigger();
  const uint8_t rtcDay = machine.pc().cmos(rtc::kDayOfMonth);
  QString shown;
  model::ModalScript errorBox(model::IsErrorBox, [&shown](QWidget* window) {
    auto* message = static_cast<QMessageBox*>(window);
    shown = message->text();
    message->button(QMessageBox::Ok)->click();
  });
  machine.Seconds(1);
  ASSERT_TRUE(errorBox.Seen());
  EXPECT_EQ(shown.toStdString(), error);
  EXPECT_FALSE(SimActive);
  EXPECT_FALSE(StartPending);
  EXPECT_TRUE(form.BSim->isEnabled());
  EXPECT_TRUE(form.ChangeDos->isEnabled());
  EXPECT_EQ(machine.pc().cmos(rtc::kDayOfMonth), rtcDay);
  EXPECT_LT(std::chrono::abs(machine.DosOff()), std::chrono::milliseconds{70});

  // Choosing a list item again starts normally.
  box->setCurrentIndex(1);
  emit box->activated(1);
  form.Simulate1->trigger();
  machine.Seconds(1);
  EXPECT_TRUE(SimActive);
}

class TypedSelectorText : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedSelectorText, EndsTheStartInTheErrorBoxAndTouchesNoClock) {
  testing::FaultyMachine machine(testing::At(2020, 1, 2, 3, 4, 5));
  TComboBox* box = GetParam().intoTests ? machine.form().ComboBox1 : machine.form().ComboBox2;
  box->lineEdit()->selectAll();
  QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
  // One key press a character, with its text: Qt Test's key tables know ASCII only.
  for (const QChar c : QString::fromUtf8(GetParam().text)) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box->lineEdit(), &press);
  }
  ExpectTheErrorBoxAndNoClockWritten(machine, box, GetParam().error);
}

// A screen reader or an automation client sets the whole text through the
// accessibility interface; a text other than the item's deselects it as
// typing does.
class AccessibleSelectorText : public ::testing::TestWithParam<Typed> {};

TEST_P(AccessibleSelectorText, EndsTheStartInTheErrorBoxAndTouchesNoClock) {
  testing::FaultyMachine machine(testing::At(2020, 1, 2, 3, 4, 5));
  TComboBox* box = GetParam().intoTests ? machine.form().ComboBox1 : machine.form().ComboBox2;
  QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(box->lineEdit());
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->editableTextInterface(), nullptr);
  edit->editableTextInterface()->replaceText(0, edit->textInterface()->characterCount(),
                                             QString::fromUtf8(GetParam().text));
  EXPECT_EQ(box->currentText(), QString::fromUtf8(GetParam().text));
  ExpectTheErrorBoxAndNoClockWritten(machine, box, GetParam().error);
}

constexpr const char* kNotANumber = "'' is not a valid integer value.";
constexpr const char* kNoTest =
    "No test is selected; select the test to be performed from the list.";

INSTANTIATE_TEST_SUITE_P(Texts, TypedSelectorText,
                         ::testing::Values(Typed{"SecondsOutNumber", false, "10", kNotANumber},
                                           Typed{"SecondsOutWord", false, "abc", kNotANumber},
                                           Typed{"SecondsOutEmpty", false, "", kNotANumber},
                                           Typed{"SecondsOutNegative", false, "-5", kNotANumber},
                                           Typed{"SecondsOutHuge", false, "99999999999999999999",
                                                 kNotANumber},
                                           Typed{"SecondsOutFullWidthDigits", false,
                                                 "\xEF\xBC\x91\xEF\xBC\x90", kNotANumber},
                                           Typed{"SecondsOutQuote", false, "'%1", kNotANumber},
                                           Typed{"TestCaption", true, "Test 1999->2000", kNoTest},
                                           Typed{"TestWord", true, "anything", kNoTest}),
                         [](const auto& info) { return std::string{info.param.name}; });

INSTANTIATE_TEST_SUITE_P(Texts, AccessibleSelectorText,
                         ::testing::Values(Typed{"SecondsOutNumber", false, "5", kNotANumber},
                                           Typed{"SecondsOutWord", false, "abc", kNotANumber},
                                           Typed{"SecondsOutEmpty", false, "", kNotANumber},
                                           Typed{"TestWord", true, "xyz", kNoTest},
                                           Typed{"TestEmpty", true, "", kNoTest}),
                         [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel
