// Texts typed into the selectors' edit fields are never a choice: the start
// takes only a selected list item, and a typed text ends the start request in
// the error box, with nothing written to the clocks.
#include <gtest/gtest.h>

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

class TypedSelectorText : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedSelectorText, EndsTheStartInTheErrorBoxAndTouchesNoClock) {
  testing::FaultyMachine machine(testing::At(2020, 1, 2, 3, 4, 5));
  TForm1& form = machine.form();
  TComboBox* box = GetParam().intoTests ? form.ComboBox1 : form.ComboBox2;
  box->lineEdit()->selectAll();
  QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
  // One key press a character, with its text: Qt Test's key tables know ASCII only.
  for (const QChar c : QString::fromUtf8(GetParam().text)) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box->lineEdit(), &press);
  }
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
  EXPECT_EQ(shown.toStdString(), GetParam().error);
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

}  // namespace
}  // namespace kronvel
