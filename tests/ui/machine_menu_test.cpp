// SPDX-License-Identifier: MIT
// The Machine menu, through the window on virtual time: a change of profile,
// the power-off rollover, the BIOS setup refusing and taking a date, Set to
// Today; each item found and pressed over the accessibility interface too, and
// none offered while a test runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emulated/battery_backed_pc.h"
#include "emulated/machine_config.h"
#include "emulated/machine_control.h"
#include "emulated_pc_fixture.h"
#include "form_fixture.h"
#include "help/help_commands.h"
#include "help/help_engine.h"
#include "ui/bios_setup_dialog.h"
#include "ui/cmos_view.h"
#include "ui/confirm_dialog.h"
#include "ui/event_timer.h"
#include "ui/help_requests.h"
#include "ui/machine_menu.h"
#include "ui/main_window_host.h"
#include "ui/power_off_dialog.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Row numbers for RowTexts(); row 0 holds the column titles.
constexpr int kDosRow = 1;
constexpr int kRtcRow = 2;

// The Profile item of a machine other than the classic AT the fixture starts as.
size_t OtherProfile() {
  // Compares the found profile's address with the table's first entry. If "at" is at index 0 the
  // result is 1; if it is anywhere else, 0 is already another machine.
  return FindMachineProfile("at") == &kMachineProfiles[0] ? 1 : 0;
}

class MachineMenuTest : public ::testing::Test {
 protected:
  // The order matters: the machine must run and the program's global state, such as SimActive,
  // must be reset from the previous test before the host builds a window on them. The callback
  // runs for every window the host makes, so a window opened after a restart has its timer stopped
  // too and is counted.
  explicit MachineMenuTest(const char* profile = "at") {
    MachineConfig config;
    config.start = At(2010, 6, 15, 12, 0, 0);
    config.profile = FindMachineProfile(profile);
    config.power.reset();  // no power manager: no warning before a test
    auto started = BatteryBackedPc::Start(time_, config, log_);
    machine_ = std::move(std::get<std::unique_ptr<BatteryBackedPc>>(started));
    ResetProgramState();
    host_ = std::make_unique<MainWindowHost>(
        machine_->pc(), machine_.get(), QStringList{}, [this](TForm1& window) {
          window.Timer1->SetEnabled(false);  // ticks come from the test
          ++windows_;
        });
  }

  // Asks the host at every call because a power-on replaces the window. A reference kept from
  // before a restart belongs to the old one.
  TForm1& Window() { return host_->window(); }

  // A second passes and the window's timer ticks.
  void Second() {
    // Time moves first, so the tick reads the clocks as they stand after the second.
    time_.advance(1s);
    Window().Timer1->Deliver();
  }

  // Chooses a Machine item and lets the program start afresh if it powered on.
  void Choose(QAction* item) {
    // trigger() comes back after the boxes the item opened have closed, so a test must arm
    // AnswerNextModal() before calling Choose(). The restart itself waits in the event queue, and
    // processEvents() runs it.
    item->trigger();
    QApplication::processEvents();
  }

  Strings Rtc() { return RowTexts(Window(), true, kRtcRow); }
  Strings RtcTime() { return RowTexts(Window(), false, kRtcRow); }
  Strings Dos() { return RowTexts(Window(), true, kDosRow); }

  // The setup dialog's answer: that date and time, then Set.
  static void SetupAnswers(MachineControl::LocalSeconds when) {
    // Captures the date by value: the answer runs when the box opens, after SetupAnswers() has
    // returned.
    AnswerNextModal([when](QWidget* modal) {
      auto* setup = qobject_cast<TBiosSetupDialog*>(modal);
      ASSERT_NE(setup, nullptr);
      setup->SetChosen(when);
      setup->OkButton->click();
    });
  }

  // The declaration order is the reverse of destruction: the host goes first, then the machine it
  // was given a pointer to, and the time source and log the machine was started with go last.
  VirtualTimeSource time_;
  std::ostringstream log_;
  std::unique_ptr<BatteryBackedPc> machine_;
  // Windows the host has made: 1 after the constructor and one more for every power-on. Tests read
  // it to tell a restart from an item that left the machine alone.
  int windows_ = 0;
  std::unique_ptr<MainWindowHost> host_;
};

// The setup leaves the clock at 23:59:50; one ticked second and one minute off take it to 00:00:51
// on 1 January. The year digits roll from 99 to 00 while the century byte keeps 19, which reads as
// 1900. Hours and minutes are compared, seconds are not.
TEST_F(MachineMenuTest, PowerOffOverTheCenturyBringsTheClassicAtBackIn1900AndDosIn1980) {
  SetupAnswers(At(1999, 12, 31, 23, 59, 50));
  Choose(Window().BiosSetup1);
  ASSERT_EQ(windows_, 2) << "leaving the setup starts the machine and the program again";
  Second();
  EXPECT_EQ(Rtc(), (Strings{"31", "12", "1999"}));
  EXPECT_EQ(Dos(), (Strings{"31", "12", "1999"}));

  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TPowerOffDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->OneMinute->click();
    dialog->OkButton->click();
  });
  Choose(Window().PowerOffFor1);
  ASSERT_EQ(windows_, 3);
  Second();
  EXPECT_EQ(Rtc(), (Strings{"01", "01", "1900"})) << "the AT's century byte stays 19";
  EXPECT_EQ(Dos(), (Strings{"04", "01", "1980"})) << "DOS cannot hold 1900";
  EXPECT_EQ(RtcTime()[0], "00");
  EXPECT_EQ(RtcTime()[1], "00");
}

TEST_F(MachineMenuTest, PowerOffForMinutesCountsThemAndCancelChangesNothing) {
  AnswerNextModal(
      [](QWidget* modal) { qobject_cast<TPowerOffDialog*>(modal)->CancelButton->click(); });
  Choose(Window().PowerOffFor1);
  // Still the constructor's window: Cancel must not power the machine off.
  EXPECT_EQ(windows_, 1);

  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TPowerOffDialog*>(modal);
    // The Minutes choice is picked before its count is set. 90 minutes from 12:00 give 13:30.
    dialog->Minutes->click();
    dialog->MinutesCount->setValue(90);
    dialog->OkButton->click();
  });
  Choose(Window().PowerOffFor1);
  ASSERT_EQ(windows_, 2);
  Second();
  EXPECT_EQ(RtcTime()[0], "13");
  EXPECT_EQ(RtcTime()[1], "30");
}

// Each choice of the box, from 2010-06-15 12:00: the clock comes back that much
// later. No leap day lies in the year after, so its 365 days end on the same date.
TEST_F(MachineMenuTest, PowerOffForEachChoiceBringsTheClockBackThatMuchLater) {
  // The last case shows that the count may exceed a day: 2 * 24 * 60 + 150 = 3030 minutes, or two
  // days and 2 h 30 min, which takes 15 June 12:00 to 17 June 14:30. The other cases leave the
  // count untouched, marked by 0.
  const struct {
    const char* choice;
    int minutes;  // in the box's count, for "Minutes:"
    Strings date;
    Strings hourMinute;
  } cases[] = {
      {.choice = "1 minute",
       .minutes = 0,
       .date = {"15", "06", "2010"},
       .hourMinute = {"12", "01"}},
      {.choice = "1 hour", .minutes = 0, .date = {"15", "06", "2010"}, .hourMinute = {"13", "00"}},
      {.choice = "1 day", .minutes = 0, .date = {"16", "06", "2010"}, .hourMinute = {"12", "00"}},
      {.choice = "1 year (365 days)",
       .minutes = 0,
       .date = {"15", "06", "2011"},
       .hourMinute = {"12", "00"}},
      {.choice = "Minutes:",
       .minutes = 2 * 24 * 60 + 150,
       .date = {"17", "06", "2010"},
       .hourMinute = {"14", "30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    // Back to the start's date and time first, as the BIOS setup sets it.
    SetupAnswers(At(2010, 6, 15, 12, 0, 0));
    Choose(Window().BiosSetup1);
    // Taken after the setup's own restart, so the check below counts the power-off alone.
    const int before = windows_;
    AnswerNextModal([&c](QWidget* modal) {
      auto* dialog = qobject_cast<TPowerOffDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        // Finds the choice by its visible caption, with the mnemonic mark stripped from a copy of
        // the text. This ties each duration to the words the user reads, not to a member of the
        // dialog.
        if (button->text().remove('&') == c.choice) button->click();
      }
      if (c.minutes > 0) dialog->MinutesCount->setValue(c.minutes);
      dialog->OkButton->click();
    });
    Choose(Window().PowerOffFor1);
    ASSERT_EQ(windows_, before + 1);
    // The new window needs a tick to fill its grids. The extra second does not disturb the result:
    // after one minute off the clock shows 12:01:01, still minute 01.
    Second();
    EXPECT_EQ(Rtc(), c.date);
    EXPECT_EQ((Strings{RtcTime()[0], RtcTime()[1]}), c.hourMinute);
  }
}

TEST_F(MachineMenuTest, ChangingTheProfileKeepsTheClockAndAsksFirst) {
  TForm1& first = Window();
  // One item per profile, which lets the same index address both the menu and the table below.
  ASSERT_EQ(first.ProfileItems.size(), kMachineProfiles.size());
  EXPECT_TRUE(first.ProfileItems[0]->isChecked()) << "the classic AT runs";
  EXPECT_TRUE(first.ProfileItems[0]->text().contains("classic AT: nothing repaired"));
  // Subtracting the table's start from the found entry's address gives the profile's index.
  const size_t ready =
      static_cast<size_t>(FindMachineProfile("y2k-ready") - kMachineProfiles.data());

  // No: the machine and its check stay.
  AnswerNextModal([](QWidget* modal) {
    auto* confirm = qobject_cast<TConfirmDialog*>(modal);
    ASSERT_NE(confirm, nullptr);
    confirm->NoButton->click();
  });
  Choose(first.ProfileItems[ready]);
  EXPECT_EQ(windows_, 1);
  EXPECT_EQ(RunningProfile(machine_->traits()), &kMachineProfiles[0]);
  // Qt moves the check to a checkable item as soon as it is triggered, before the question is
  // answered. After No the program has to put it back on the running profile.
  EXPECT_TRUE(first.ProfileItems[0]->isChecked());
  EXPECT_FALSE(first.ProfileItems[ready]->isChecked());

  AnswerNextModal([](QWidget* modal) { qobject_cast<TConfirmDialog*>(modal)->YesButton->click(); });
  Choose(first.ProfileItems[ready]);
  // From here the checks go through Window(), since first refers to the window from before the
  // restart.
  ASSERT_EQ(windows_, 2);
  EXPECT_EQ(RunningProfile(machine_->traits()), &kMachineProfiles[ready]);
  EXPECT_TRUE(Window().ProfileItems[ready]->isChecked());
  EXPECT_FALSE(Window().ProfileItems[0]->isChecked());
  Second();
  EXPECT_EQ(Rtc(), (Strings{"15", "06", "2010"})) << "the CMOS moved with the chip";
  EXPECT_EQ(RtcTime()[0], "12");
}

// The year-range BIOS's setup took no year after 1999.
class YearRangeMachineMenuTest : public MachineMenuTest {
 protected:
  // Same fixture, started on another machine; the inherited tests' date of 15 June 2010 stays the
  // power-on time.
  YearRangeMachineMenuTest() : MachineMenuTest("year-range") {}
};

TEST_F(YearRangeMachineMenuTest, SetupRefusesWhatTheMachineRefusesAndTakesTheNextDate) {
  std::string refusal;
  bool stayedOpen = false;
  // Two boxes are nested here. The refusal opens inside the setup's OkButton->click(), so its
  // answer has to be armed before that click. The locals can be captured by reference because both
  // boxes are finished before Choose() returns.
  AnswerNextModal([&](QWidget* modal) {
    auto* setup = qobject_cast<TBiosSetupDialog*>(modal);
    ASSERT_NE(setup, nullptr);
    setup->SetChosen(At(2000, 1, 1, 8, 0, 0));
    AnswerNextModal([&](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(message, nullptr);
      refusal = message->text().toStdString();
      message->accept();
    });
    setup->OkButton->click();
    // Read once click() is back, that is, after the refusal has been dismissed: the setup must
    // still be there to take another date.
    stayedOpen = setup->isVisible();
    setup->SetChosen(At(1999, 12, 31, 8, 0, 0));
    setup->OkButton->click();
  });
  Choose(Window().BiosSetup1);
  EXPECT_EQ(refusal, "This setup takes no year after 1999");
  EXPECT_TRUE(stayedOpen);
  // One restart for two presses of Set: the refused date caused none.
  ASSERT_EQ(windows_, 2);
  Second();
  EXPECT_EQ(Rtc(), (Strings{"31", "12", "1999"}));
  EXPECT_EQ(Dos(), (Strings{"31", "12", "1999"}));
}

TEST_F(YearRangeMachineMenuTest, SetToTodayOfADateTheSetupRefusesSaysSoAndChangesNothing) {
  // A first tick fills the grid, so there is a date to compare with afterwards. The clock starts
  // at noon, so the two ticks of this test cannot change the date by themselves.
  Second();
  const Strings rtc = Rtc();
  std::string refusal;
  AnswerNextModal([&refusal](QWidget* modal) {
    auto* message = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(message, nullptr);
    refusal = message->text().toStdString();
    message->accept();
  });
  Choose(Window().SetToToday1);
  EXPECT_EQ(refusal, "This setup takes no year after 1999") << "today is later";
  EXPECT_EQ(windows_, 1) << "the machine was not switched off";
  Second();
  EXPECT_EQ(Rtc(), rtc);
}

TEST_F(MachineMenuTest, SetToTodayPutsTheHostsDateIntoTheRtc) {
  // The host's day is read on both sides of the press. If midnight passes in between, either day
  // is accepted, and the test does not fail for the hour it is run at.
  const auto before = std::chrono::floor<std::chrono::days>(HostLocalNow());
  Choose(Window().SetToToday1);
  const auto after = std::chrono::floor<std::chrono::days>(HostLocalNow());
  ASSERT_EQ(windows_, 2);
  Second();
  // Formats a day the way the grid's cells do: two digits for day and month, four for the year, so
  // 5 March 2024 becomes "05", "03", "2024".
  const auto shows = [](std::chrono::local_days day) {
    const std::chrono::year_month_day date{day};
    char text[3][8];
    std::snprintf(text[0], sizeof text[0], "%02u", unsigned(date.day()));
    std::snprintf(text[1], sizeof text[1], "%02u", unsigned(date.month()));
    std::snprintf(text[2], sizeof text[2], "%04d", int(date.year()));
    return Strings{text[0], text[1], text[2]};
  };
  const Strings rtc = Rtc();
  EXPECT_TRUE(rtc == shows(before) || rtc == shows(after)) << rtc[0] << rtc[1] << rtc[2];
}

// The date and time the setup box opens on, as it shows them; then Cancel.
std::string SetupOpensOn(TForm1& window) {
  // Stays empty if another box opens, so the caller's comparison fails too. Cancel leaves the
  // clock and the machine as they were, which lets a test call this between other steps.
  std::string shown;
  AnswerNextModal([&shown](QWidget* modal) {
    auto* setup = qobject_cast<TBiosSetupDialog*>(modal);
    ASSERT_NE(setup, nullptr);
    shown = setup->DateTime->text().toStdString();
    setup->CancelButton->click();
  });
  window.BiosSetup1->trigger();
  QApplication::processEvents();
  return shown;
}

// The setup shows the RTC as it stands: before the window's first tick, and
// where DOS and the RTC disagree after the classic AT's power-off over the
// change of century.
TEST_F(MachineMenuTest, SetupOpensOnTheRtcsDateAndTime) {
  // No Second() has run yet, so the text must come from the RTC and not from cells a tick has
  // filled.
  EXPECT_EQ(SetupOpensOn(Window()), "2010-06-15 12:00:00") << "before the first tick";
  EXPECT_EQ(windows_, 1);

  // One day off from 23:59:00 on 31 December ends at 23:59:00 on 1 January. The tick that follows
  // makes it 23:59:01, still the same date, with the RTC in 1900 and DOS in 1980. A box that took
  // DOS's date would show 1980 here.
  SetupAnswers(At(1999, 12, 31, 23, 59, 0));
  Choose(Window().BiosSetup1);
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TPowerOffDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->OneDay->click();
    dialog->OkButton->click();
  });
  Choose(Window().PowerOffFor1);
  ASSERT_EQ(windows_, 3);
  Second();
  ASSERT_EQ(Rtc(), (Strings{"01", "01", "1900"}));
  ASSERT_EQ(Dos(), (Strings{"04", "01", "1980"}));
  // Virtual time stands still between this reading and the opening of the box, so the two can be
  // compared to the second.
  const Strings time = RtcTime();
  EXPECT_EQ(SetupOpensOn(Window()), "1900-01-01 " + time[0] + ":" + time[1] + ":" + time[2]);
}

// The accessible tree a screen reader walks: the menu bar's items by name, and
// the Machine menu's, each one pressable.
QAccessibleInterface* ChildNamed(QAccessibleInterface* parent, const QString& name) {
  // Looks at direct children and returns the first match, or null if there is none; callers check
  // for null. A child without an interface is passed over.
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    if (child && child->text(QAccessible::Name).trimmed() == name) return child;
  }
  return nullptr;
}

// Keeps the menu's order. A separator has an empty name and still takes a place in the list, which
// is the "" expected before "CMOS Bytes...".
QStringList ChildNames(QAccessibleInterface* parent) {
  QStringList names;
  for (int i = 0; i < parent->childCount(); ++i) {
    if (QAccessibleInterface* child = parent->child(i)) {
      names << child->text(QAccessible::Name).trimmed();
    }
  }
  return names;
}

TEST_F(MachineMenuTest, MenuIsBetweenTheTestAndHelpAndPressableByAccessibility) {
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Window().MainMenu1);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ChildNames(bar), (QStringList{"Y2000 Test", "Machine", "Help"}));
  QAccessibleInterface* machine = QAccessible::queryAccessibleInterface(Window().Machine1);
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(ChildNames(machine), (QStringList{"Profile", "Power Off For...", "BIOS Setup...",
                                              "Set to Today", "", "CMOS Bytes..."}));
  EXPECT_EQ(Window().Machine1->title(), "&Machine") << "Alt+M opens it";

  QAccessibleInterface* today = ChildNamed(machine, "Set to Today");
  ASSERT_NE(today, nullptr);
  ASSERT_NE(today->actionInterface(), nullptr);
  EXPECT_EQ(today->role(), QAccessible::MenuItem);
  QAccessibleInterface* profiles = QAccessible::queryAccessibleInterface(Window().Profile1);
  ASSERT_NE(profiles, nullptr);
  ASSERT_EQ(profiles->childCount(), static_cast<int>(kMachineProfiles.size()));
  EXPECT_TRUE(profiles->child(0)->state().checkable);
  EXPECT_TRUE(profiles->child(0)->state().checked) << "the running profile";
  EXPECT_FALSE(profiles->child(1)->state().checked);
  // Presses the item the way a screen reader does, without the mouse or the menu being open. It
  // comes last because the restart replaces the window whose menus these interfaces describe.
  today->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QApplication::processEvents();
  EXPECT_EQ(windows_, 2);
}

// Whether each item of an accessible menu is offered, in order.
std::vector<bool> Offered(QMenu* menu) {
  // One entry per child, separators included, so positions match the menu's items. A separator
  // reports itself as disabled and gives false.
  std::vector<bool> enabled;
  QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
  for (int i = 0; i < items->childCount(); ++i) {
    enabled.push_back(!items->child(i)->state().disabled);
  }
  return enabled;
}

// Yes, OK or Set on whatever box opens while it lives: for presses that
// should open none.
class AnswerAnyBox {
 public:
  // The timer also fires inside a modal box's own event loop, so a box that blocks the test is
  // still found within about 10 ms. Counting comes before answering, and each return ends the
  // handler after the matching answer. A box of another type is closed. The timer is a member, so
  // the connection ends with the object it captures.
  AnswerAnyBox() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      ++boxes;
      if (auto* confirm = qobject_cast<TConfirmDialog*>(modal)) return confirm->YesButton->click();
      if (auto* setup = qobject_cast<TBiosSetupDialog*>(modal)) return setup->OkButton->click();
      if (auto* off = qobject_cast<TPowerOffDialog*>(modal)) return off->OkButton->click();
      modal->close();
    });
    poll_.start(10);
  }
  // Boxes met so far; 0 means that no press opened one.
  int boxes = 0;

 private:
  QTimer poll_;
};

TEST_F(MachineMenuTest, NothingIsOfferedWhileATestRuns) {
  // Looks the menu up at each call, so it reports the state at that moment.
  const auto offered = [this] { return Offered(Window().Machine1); };
  const MachineProfile* running = RunningProfile(machine_->traits());
  // The four items that power the machine on again, a separator, and CMOS
  // Bytes, which only looks and is offered throughout.
  const std::vector<bool> all{true, true, true, true, false, true};
  const std::vector<bool> onlyTheView{false, false, false, false, false, true};
  const std::vector<bool> profilesOffered(kMachineProfiles.size(), true);
  EXPECT_EQ(offered(), all);
  EXPECT_EQ(Offered(Window().Profile1), profilesOffered);
  Window().FormPaint();  // loads the tests
  // Triggering asks for the test; the tick in Second() starts it, and SimActive is true after
  // that.
  Window().Simulate1->trigger();
  Second();
  ASSERT_TRUE(SimActive);
  ASSERT_NE(Rtc(), (Strings{"15", "06", "2010"})) << "the test's date";
  EXPECT_EQ(offered(), onlyTheView);
  EXPECT_EQ(Offered(Window().Profile1), std::vector<bool>(kMachineProfiles.size(), false))
      << "a screen reader reaches the profiles without opening their menu";
  // Neither the handler reached another way nor another profile pressed
  // through the accessibility interface does anything.
  {
    // Confirms whatever opens, so a press that got as far as a question would also power the
    // machine on again and show in the checks below. The block ends its life before Restore1 is
    // used.
    AnswerAnyBox yes;
    Window().SetToToday1Click();
    QAccessibleInterface* profiles = QAccessible::queryAccessibleInterface(Window().Profile1);
    // Another profile than the running one, because choosing the running one would prove nothing.
    profiles->child(OtherProfile())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // Leaves the 10 ms poll several rounds to notice a box that opens late.
    QTest::qWait(50);
    EXPECT_EQ(yes.boxes, 0);
  }
  EXPECT_EQ(windows_, 1);
  EXPECT_EQ(RunningProfile(machine_->traits()), running);

  // Restoring follows the same pattern as starting: the trigger asks, and the next tick puts the
  // date back and makes the items available again.
  Window().Restore1->trigger();
  Second();
  EXPECT_EQ(offered(), all);
  EXPECT_EQ(Offered(Window().Profile1), profilesOffered);
  EXPECT_EQ(Rtc(), (Strings{"15", "06", "2010"})) << "the test's date restored";
}

// A test asked for while an item's box is open (the timer ticks on behind a
// modal box): Yes, OK or Set then leaves the machine on and the test running,
// and Restore puts the date back.
TEST_F(MachineMenuTest, ATestStartedWhileABoxIsOpenIsNotAbandonedByItsYes) {
  // The lambdas capture nothing, so they fit plain function pointers. Each case names the item to
  // choose and the button that says yes in its box.
  const struct {
    const char* item;
    QAction* (*action)(TForm1&);
    void (*confirm)(QWidget*);
  } cases[] = {
      {.item = "Profile",
       .action = [](TForm1& w) { return w.ProfileItems[OtherProfile()]; },
       .confirm = [](QWidget* box) { qobject_cast<TConfirmDialog*>(box)->YesButton->click(); }},
      {.item = "Power Off For",
       .action = [](TForm1& w) { return w.PowerOffFor1; },
       .confirm = [](QWidget* box) { qobject_cast<TPowerOffDialog*>(box)->OkButton->click(); }},
      {.item = "BIOS Setup",
       .action = [](TForm1& w) { return w.BiosSetup1; },
       .confirm = [](QWidget* box) { qobject_cast<TBiosSetupDialog*>(box)->OkButton->click(); }},
  };
  const MachineProfile* running = RunningProfile(machine_->traits());
  Window().FormPaint();  // loads the tests
  for (const auto& c : cases) {
    // Asked for only, or started by a tick before the answer.
    for (const bool started : {false, true}) {
      SCOPED_TRACE(std::string(c.item) + (started ? ", started" : ", asked for"));
      // Runs while the item's handler waits in its box. Without the extra Second() the test is
      // merely requested when the box is confirmed; with it the test is already running. The
      // handler must therefore look again after the box closes, for both states.
      AnswerNextModal([&](QWidget* box) {
        Window().Simulate1->trigger();
        if (started) Second();
        c.confirm(box);
      });
      Choose(c.action(Window()));
      // Holds through all six rounds, three items with two states each, because none of them may
      // restart the machine.
      ASSERT_EQ(windows_, 1) << "the machine stayed on";
      EXPECT_EQ(RunningProfile(machine_->traits()), running);
      // In the "asked for" round this tick starts the test; in the "started" round the test simply
      // runs on. Either way the test's date is showing afterwards.
      Second();
      EXPECT_TRUE(SimActive);
      EXPECT_NE(Rtc(), (Strings{"15", "06", "2010"})) << "the test's date";
      // Ends the test and brings back 15 June 2010, which the next round needs as its starting
      // point.
      Window().Restore1->trigger();
      Second();
      EXPECT_EQ(Rtc(), (Strings{"15", "06", "2010"}));
    }
  }
}

// The letter after "&" in a caption, lower case; none for a caption without.
std::optional<QChar> Mnemonic(const QString& caption) {
  // "&Machine" gives m. A caption with no mark, or with the mark as its last character, gives
  // none. Lower case makes letters compare equal as Alt treats them.
  const qsizetype at = caption.indexOf('&');
  if (at < 0 || at + 1 >= caption.size()) return std::nullopt;
  return caption[at + 1].toLower();
}

// Alt and a letter reaches one control of a box, one item of a menu.
TEST_F(MachineMenuTest, EveryKeyboardLetterLeadsToOnePlace) {
  TPowerOffDialog powerOff({});
  TBiosSetupDialog setup(At(2000, 1, 1, 0, 0, 0), {}, {});
  std::vector<std::pair<std::string, QStringList>> places{
      {"Power Off For", {}}, {"BIOS Setup", {}}, {"Machine menu", {}}};
  // Pairs each dialog with the list that collects its captions. The pointers into places stay
  // valid because the vector does not grow after this.
  for (auto [dialog, captions] : {std::pair{static_cast<QWidget*>(&powerOff), &places[0].second},
                                  std::pair{static_cast<QWidget*>(&setup), &places[1].second}}) {
    // The search goes through nested widgets too and takes in radio buttons as well as push
    // buttons.
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      *captions << button->text();
    }
    // Labels count as well: a label's letter moves the focus to the field it is attached to and
    // can clash with a button's.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) *captions << label->text();
  }
  for (const QAction* item : Window().Machine1->actions()) places[2].second << item->text();
  for (const auto& [where, captions] : places) {
    std::vector<QChar> letters;
    for (const QString& caption : captions) {
      if (const auto letter = Mnemonic(caption)) letters.push_back(*letter);
    }
    // Sorting brings equal letters together, so one pass over neighbours finds any duplicate: m,
    // p, p stops at the first p.
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end())
        << where << ": " << captions.join(", ").toStdString();
    // Guards the check above, which a place without any letters would pass.
    EXPECT_GE(letters.size(), 2u) << where;
  }
}

// The topic names the help requests carry, in order.
class RecordingHelpEngine : public HelpEngine {
 public:
  // For this command data carries the address of a zero-terminated UTF-8 string. It is copied into
  // a QString at once, so the caller's buffer need not last. Other commands are reported as done
  // but not kept.
  int Help(QWidget*, const QString&, uint32_t command, uintptr_t data) override {
    if (command == kHelpCommand) requests << QString::fromUtf8(reinterpret_cast<const char*>(data));
    return kHelpDone;
  }
  QStringList requests;
};

TEST_F(MachineMenuTest, F1OnAnItemAndTheHelpButtonsOpenTheItemsTopic) {
  RecordingHelpEngine engine;
  SetHelpEngine(&engine);
  // Each item is paired with the menu that holds it, because F1 is sent to that menu. Profile is
  // itself a submenu, so its entry in the Machine menu is its menuAction(), while the profiles sit
  // one level down and share its topic.
  const struct {
    QMenu* menu;
    QAction* item;
    QString topic;
  } items[] = {
      {.menu = Window().Machine1,
       .item = Window().Profile1->menuAction(),
       .topic = kProfileHelpTopic},
      {.menu = Window().Profile1, .item = Window().ProfileItems[1], .topic = kProfileHelpTopic},
      {.menu = Window().Machine1, .item = Window().PowerOffFor1, .topic = kPowerOffForHelpTopic},
      {.menu = Window().Machine1, .item = Window().BiosSetup1, .topic = kBiosSetupHelpTopic},
      {.menu = Window().Machine1, .item = Window().SetToToday1, .topic = kSetToTodayHelpTopic},
      {.menu = Window().Machine1, .item = Window().CmosBytes1, .topic = kCmosBytesHelpTopic},
  };
  for (const auto& c : items) {
    engine.requests.clear();
    // Highlights the item as the arrow keys would; F1 asks for help on the highlighted item.
    c.menu->setActiveAction(c.item);
    QTest::keyClick(c.menu, Qt::Key_F1);
    ASSERT_EQ(engine.requests.size(), 1) << c.topic.toStdString();
    // The surrounding quotes make the whole topic name match, not a longer name that contains it.
    EXPECT_TRUE(engine.requests[0].contains("\"" + c.topic + "\""))
        << engine.requests[0].toStdString();
  }

  engine.requests.clear();
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TPowerOffDialog*>(modal);
    // Help is asked for while the box is open, and the box must stay to be cancelled afterwards.
    dialog->HelpButton->click();
    EXPECT_TRUE(dialog->isVisible()) << "help leaves the box open";
    dialog->CancelButton->click();
  });
  Choose(Window().PowerOffFor1);
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TBiosSetupDialog*>(modal);
    dialog->HelpButton->click();
    dialog->CancelButton->click();
  });
  Choose(Window().BiosSetup1);
  AnswerNextModal([](QWidget* modal) {
    auto* confirm = qobject_cast<TConfirmDialog*>(modal);
    confirm->HelpButton->click();
    confirm->NoButton->click();
  });
  // Item 1 is not the running machine, so the confirmation opens and its Help button can be
  // reached.
  Choose(Window().ProfileItems[1]);
  // One request from each box, in the order they were opened, which the indexes below rely on.
  ASSERT_EQ(engine.requests.size(), 3);
  EXPECT_TRUE(engine.requests[0].contains(kPowerOffForHelpTopic));
  EXPECT_TRUE(engine.requests[1].contains(kBiosSetupHelpTopic));
  EXPECT_TRUE(engine.requests[2].contains(kProfileHelpTopic));
  EXPECT_EQ(windows_, 1) << "cancelled, every one";
  // The engine is a local of this test, so the program's pointer to it is taken back before it
  // goes.
  SetHelpEngine(nullptr);
}

}  // namespace
}  // namespace kronvel::testing
