// SPDX-License-Identifier: MIT
// The small adapters that give Qt the window framework's behaviours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "form_fixture.h"
#include "ui/application_title.h"
#include "ui/combo_box.h"
#include "ui/conversion_error.h"
#include "ui/event_timer.h"
#include "ui/radio_button.h"

namespace kronvel {
namespace {

using testing::AnswerNextModal;

// Checks how the program title is derived, how text becomes an integer, how a timer delivers ticks
// and reports errors, and how radio buttons and a combo box keep their state. Value tables drive
// the title, conversion, error box and text edit tests; the others act on widgets directly. A tick
// that fails opens a modal box and does not return until the box closes, so the tests register the
// answer with AnswerNextModal before that tick can run.
struct TitleCase {
  const char* path;
  const char* title;
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

// The directory and the extension are dropped first. C:/KRONVEL/KRONVEL2.EXE leaves KRONVEL2,
// whose K stays while the rest is lowered: Kronvel2. With kRONVEL2.BIN the first letter is already
// small and stays so: kronvel2.
TEST_P(ApplicationTitleTest, FirstCharacterAsTheFileHasItTheRestLowerCase) {
  EXPECT_EQ(TitleFromProgramFile(QString::fromLatin1(GetParam().path)),
            QString::fromLatin1(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(ProgramFiles, ApplicationTitleTest,
                         ::testing::Values(TitleCase{"C:/KRONVEL/KRONVEL2.EXE", "Kronvel2"},
                                           TitleCase{"/usr/bin/kronvel2", "kronvel2"},
                                           TitleCase{"build/app/Kronvel2", "Kronvel2"},
                                           TitleCase{"/opt/k/kRONVEL2.BIN", "kronvel2"}));

// The value is compared only for valid texts; invalid ones carry a 0 that is not looked at.
struct ConversionCase {
  const char* text;
  bool valid;
  int value;
};

class StrToIntTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(StrToIntTest, NumbersConvertAndAnythingElseRaisesTheConversionError) {
  const ConversionCase& c = GetParam();
  const QString text = QString::fromLatin1(c.text);
  if (c.valid) {
    EXPECT_EQ(StrToInt(text), c.value);
    return;
  }
  try {
    StrToInt(text);
    // Reached only when nothing was thrown. An exception of another type is not caught below and
    // fails the test as well.
    FAIL() << "no error for '" << c.text << "'";
  } catch (const EConvertError& error) {
    // The message quotes the input as given, so an empty text yields a pair of quotes with nothing
    // between them.
    EXPECT_EQ(error.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
  }
}

// The last text ends in the letter O, not a zero: leading digits do not make a text valid.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(ConversionCase{"10", true, 10}, ConversionCase{"3", true, 3},
                      ConversionCase{"61", true, 61}, ConversionCase{"-5", true, -5},
                      ConversionCase{"", false, 0}, ConversionCase{"ten", false, 0},
                      ConversionCase{"1O", false, 0}));

TEST(EventTimerTest, AnErrorLeavingTheHandlerIsShownAndTheNextTickRunsNormally) {
  QWidget owner;
  // Left stopped, so no real tick can interfere; Deliver runs the handler by hand.
  TTimer timer(1000, &owner);
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    if (ticks == 1) throw EConvertError(QStringLiteral("'' is not a valid integer value"));
  };
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  AnswerNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // A failed assertion leaves just this callback, not the whole test.
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    EXPECT_EQ(box->buttons().size(), 1);
    // Closes the box and so lets the pending Deliver return.
    box->button(QMessageBox::Ok)->click();
  });
  timer.Deliver();
  EXPECT_EQ(caption, ApplicationTitle());
  // The thrown message has no full stop; the box shows it with one added.
  EXPECT_EQ(text, QStringLiteral("'' is not a valid integer value."));
  EXPECT_EQ(icon, QMessageBox::Critical);

  // The handler does not throw this time, so no box needs an answer. The second count shows that
  // the earlier error left the timer usable.
  timer.Deliver();
  EXPECT_EQ(ticks, 2);
}

// The box that an error of a tick opens waits in its own loop; the running
// timer's ticks must go on behind it. Real timer events, counted while the box
// is open.
struct BoxCase {
  const char* name;
  bool conversion;  // the conversion error, else another handler error
};

// Lets GoogleTest print the case by name instead of dumping the bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

class TicksBehindTheErrorBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TicksBehindTheErrorBox, GoOnWhileTheBoxIsOpen) {
  constexpr int kShortIntervalMs = 10;
  constexpr int kTicksToSee = 3;
  QWidget owner;
  TTimer timer(kShortIntervalMs, &owner);
  int ticks = 0;
  timer.OnTimer = [&] {
    // Only the first tick throws; later ones just count, so a single box opens.
    if (++ticks > 1) return;
    if (GetParam().conversion)
      throw EConvertError(QStringLiteral("'abc' is not a valid integer value"));
    throw EHandlerError(QStringLiteral("No test is selected"));
  };
  // Stays at -1 if the box never opens, which fails the final comparison.
  int ticksWhileOpen = -1;
  bool answered = false;
  AnswerNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    // Counting starts from here, so the tick that opened the box is left out: with 1 at opening,
    // the wait ends when the total reaches 4.
    const int atOpening = ticks;
    // The count below says what the wait saw; a wait that ran out shows there.
    (void)QTest::qWaitFor([&] { return ticks - atOpening >= kTicksToSee; }, 5000);
    ticksWhileOpen = ticks - atOpening;
    box->button(QMessageBox::Ok)->click();
    answered = true;
  });
  timer.SetEnabled(true);
  // This wait runs the event loop in which the tick fires and the box opens, so the callback's own
  // wait is nested inside it. That one may take 5 seconds, hence the longer limit here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
  timer.SetEnabled(false);
  EXPECT_GE(ticksWhileOpen, kTicksToSee);
}

// GoogleTest accepts only letters, digits and underscores in these generated names, so the case
// names have no spaces.
INSTANTIATE_TEST_SUITE_P(Errors, TicksBehindTheErrorBox,
                         ::testing::Values(BoxCase{"ConversionError", true},
                                           BoxCase{"NoTestChosen", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventTimerTest, IsStoppedUntilEnabledAndKeepsItsInterval) {
  QWidget owner;
  TTimer timer(1000, &owner);
  EXPECT_FALSE(timer.Enabled());
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000);
}

// Three radio buttons of one parent, each counting its click handler's runs.
class RadioButtonTest : public ::testing::Test {
 protected:
  RadioButtonTest() {
    for (int i = 0; i < 3; ++i) {
      // The common parent makes the buttons exclude one another, and it owns and deletes them.
      buttons[i] = new TRadioButton(QStringLiteral("b%1").arg(i), &parent);
      // Rows start 20 pixels apart and are 17 high, so the buttons do not overlap and a mouse
      // click meets just one.
      buttons[i]->setGeometry(0, 20 * i, 89, 17);
      buttons[i]->OnClick = [this, i] { ++clicks[i]; };
    }
  }

  QWidget parent;
  TRadioButton* buttons[3] = {};
  int clicks[3] = {};
};

TEST_F(RadioButtonTest, CheckingByProgramUnchecksTheOthersAndRunsTheClickOnce) {
  buttons[0]->SetChecked(true);
  // Button 0 loses its check as a side effect, which must not run its handler: its count stays at
  // 1.
  buttons[1]->SetChecked(true);
  EXPECT_FALSE(buttons[0]->Checked());
  EXPECT_TRUE(buttons[1]->Checked());
  EXPECT_THAT(clicks, ::testing::ElementsAre(1, 1, 0));

  buttons[1]->SetChecked(true);
  EXPECT_THAT(clicks, ::testing::ElementsAre(1, 1, 0)) << "a checked button runs nothing";
}

TEST_F(RadioButtonTest, AUserClickTakesTheSamePath) {
  parent.show();
  // Aims at the round mark near the left edge, halfway down: for a height of 17 the point is (6,
  // 8).
  const QPoint indicator(6, buttons[2]->height() / 2);
  QTest::mouseClick(buttons[2], Qt::LeftButton, {}, indicator);
  QTest::mouseClick(buttons[2], Qt::LeftButton, {}, indicator);
  EXPECT_TRUE(buttons[2]->Checked());
  EXPECT_THAT(clicks, ::testing::ElementsAre(0, 0, 1));
}

TEST_F(RadioButtonTest, FlatUntil3DIsSetAndTheLookKeepsTheCheck) {
  buttons[0]->SetChecked(true);
  // Taken after the button is checked, so the two pictures compared below differ by the look and
  // not by the mark.
  const QImage flat = buttons[0]->grab().toImage();
  EXPECT_FALSE(buttons[0]->Ctl3D());
  buttons[0]->SetCtl3D(true);
  EXPECT_TRUE(buttons[0]->Checked());
  EXPECT_NE(buttons[0]->grab().toImage(), flat);
}

class ComboBoxTest : public ::testing::Test {
 protected:
  // The starting text is not one of the items, so no item counts as selected.
  TComboBox combo{QStringLiteral("ComboBox2"),
                  {QStringLiteral("60"), QStringLiteral("30"), QStringLiteral("10")}};
};

TEST_F(ComboBoxTest, StartsWithItsTextAndNoItemSelected) {
  EXPECT_EQ(combo.currentText(), "ComboBox2");
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.ItemText(), "");
}

TEST_F(ComboBoxTest, TypingIntoTheFieldDropsTheSelectionAndChoosingAnItemRestoresIt) {
  combo.SetItemIndex(2);
  EXPECT_EQ(combo.ItemText(), "10");

  combo.show();
  // Whether the 5 joins the 10 or replaces it, the text no longer matches the item.
  QTest::keyClicks(combo.lineEdit(), "5");
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.ItemText(), "") << "typed text is never taken as a choice";
  // Typing adds no entry to the list.
  EXPECT_EQ(combo.count(), 3);

  combo.setCurrentIndex(1);
  // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it to
  // imitate picking from the list.
  emit combo.activated(1);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(combo.ItemText(), "30");
}

// Every way the edit text can change: a text other than the selected item's
// deselects it, the item's own text keeps it.
struct EditCase {
  const char* name;
  // Applied to a visible combo box whose item 2, "10", has just been selected.
  std::function<void(TComboBox&)> change;
  int itemIndex;  // afterwards
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

// Returns the interface of the inner edit field, not of the combo box, so a change made through it
// reaches the text without passing through the combo's own methods.
QAccessibleInterface* AccessibleEdit(TComboBox& combo) {
  return QAccessible::queryAccessibleInterface(combo.lineEdit());
}

class ComboBoxEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(ComboBoxEditTest, AnotherTextDeselectsTheItemHoweverItIsSet) {
  TComboBox combo{QStringLiteral("ComboBox2"),
                  {QStringLiteral("60"), QStringLiteral("30"), QStringLiteral("10")}};
  combo.show();
  combo.SetItemIndex(2);
  ASSERT_EQ(combo.ItemText(), "10");
  GetParam().change(combo);
  EXPECT_EQ(combo.ItemIndex(), GetParam().itemIndex);
  // The cases start from item 2, so the result is either no item or its text "10".
  EXPECT_EQ(combo.ItemText(), GetParam().itemIndex < 0 ? "" : "10");
  if (GetParam().itemIndex >= 0) {
    EXPECT_EQ(combo.currentText(), "10") << "shows what it uses";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ComboBoxEditTest,
    ::testing::Values(
        EditCase{.name = "Typed",
                 .change = [](TComboBox& c) { QTest::keyClicks(c.lineEdit(), "5"); },
                 .itemIndex = -1},
        EditCase{.name = "Pasted",
                 .change =
                     [](TComboBox& c) {
                       QGuiApplication::clipboard()->setText(QStringLiteral("5"));
                       // With the whole text selected, the paste replaces "10" and leaves "5".
                       c.lineEdit()->selectAll();
                       c.lineEdit()->paste();
                     },
                 .itemIndex = -1},
        EditCase{.name = "SetEditText",
                 .change = [](TComboBox& c) { c.setEditText(QStringLiteral("5")); },
                 .itemIndex = -1},
        EditCase{.name = "LineEditSetText",
                 .change = [](TComboBox& c) { c.lineEdit()->setText(QStringLiteral("5")); },
                 .itemIndex = -1},
        EditCase{.name = "AccessibleValue",
                 .change =
                     [](TComboBox& c) {
                       AccessibleEdit(c)->setText(QAccessible::Value, QStringLiteral("5"));
                     },
                 .itemIndex = -1},
        EditCase{.name = "AccessibleReplaceText",
                 .change =
                     [](TComboBox& c) {
                       // The range from 0 to 2 covers both characters of "10", so the text becomes
                       // "5".
                       AccessibleEdit(c)->editableTextInterface()->replaceText(0, 2,
                                                                               QStringLiteral("5"));
                     },
                 .itemIndex = -1},
        EditCase{.name = "AccessibleInsertText",
                 .change =
                     [](TComboBox& c) {
                       // Inserted in front, the digit turns "10" into "110"; the old text survives
                       // inside it but no longer matches.
                       AccessibleEdit(c)->editableTextInterface()->insertText(0,
                                                                              QStringLiteral("1"));
                     },
                 .itemIndex = -1},
        EditCase{.name = "TheItemsOwnTextKeepsIt",
                 .change = [](TComboBox& c) { c.setEditText(QStringLiteral("10")); },
                 .itemIndex = 2},
        EditCase{.name = "ChoosingTheSameItemAgainPutsItsTextBack",
                 .change =
                     [](TComboBox& c) {
                       // This drops the selection and leaves "abc" in the field. Choosing index 2
                       // again must then restore both the item and its text, even though it was
                       // the last item chosen.
                       c.setEditText(QStringLiteral("abc"));
                       c.SetItemIndex(2);
                     },
                 .itemIndex = 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComboBoxTest, ListItemsAreSixteenPixelsHigh) {
  for (int i = 0; i < combo.count(); ++i) {
    // The height comes from the size hint stored with the item, so an item added without one would
    // fail here.
    EXPECT_EQ(combo.itemData(i, Qt::SizeHintRole).toSize().height(), 16);
  }
}

}  // namespace
}  // namespace kronvel
