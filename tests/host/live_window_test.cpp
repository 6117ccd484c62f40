// SPDX-License-Identifier: MIT
// The window on the host machine over a fake computer: what it refuses and
// warns of before a test writes to a live system, and a test put back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fake_host_devices.h"
#include "host/host_pc.h"
#include "ui/confirm_dialog.h"
#include "ui/event_timer.h"
#include "ui/live_machine.h"
#include "ui/main_window.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Noon, so the few seconds a test ticks through cannot carry the machine's own clock over a
// midnight.
constexpr local_seconds kStart{local_days{year{2026} / 6 / 15} + 12h};

// Answers every box the window opens while `action` runs: OK to a message,
// `yes` to a confirmation; keeps what each said.
std::vector<std::string> AnswerBoxes(bool yes, const std::function<void()>& action) {
  std::vector<std::string> texts;
  QTimer poll;
  // A modal box that runs its own event loop holds `action` until it closes, so the answer has to
  // come from a timer which that loop serves. With no box open the modal widget is null, both
  // casts give null and the poll does nothing.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      texts.push_back(box->text().toStdString());
      box->button(QMessageBox::Ok)->click();
    } else if (auto* dialog = qobject_cast<TConfirmDialog*>(modal)) {
      const auto labels = dialog->findChildren<QLabel*>();
      std::string text;
      // The labels' texts are joined without a separator and in the order Qt finds them, so a
      // caller should search for words that stand within one label.
      for (const QLabel* label : labels) text += label->text().toStdString();
      texts.push_back(text);
      (yes ? dialog->YesButton : dialog->NoButton)->click();
    }
  });
  poll.start(5);
  action();
  return texts;
}

// Members are destroyed in reverse order: the form goes first, then the machine it refers to, then
// the time source the fake devices were built on. The callbacks given to the form capture `this`,
// so a LiveWindow must stay where it was built.
struct LiveWindow {
  explicit LiveWindow(bool writable, bool keptInStep = false) {
    auto owned = std::make_unique<FakeHostDevices>(time, kStart);
    // The pointer is kept before ownership moves into the HostPc, and is valid as long as `pc` is.
    devices = owned.get();
    devices->keptInStep = keptInStep;
    pc = std::make_unique<HostPc>(std::move(owned), writable);
    ResetProgramState();
    form = std::make_unique<TForm1>(*pc, QStringList{});
    // With the form's own timer off, its tick handler runs when Tick() delivers it, in step with
    // the virtual time.
    form->Timer1->SetEnabled(false);
    form->SetLiveMachine({.systemClockWritable = writable,
                          .rtcKeptInStep = [this] { return devices->rtcKeptInStep(); },
                          .inStepWarned = false,
                          .testRefusal = [this] { return pc->TestRefusal(); }});
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
  }
  void Tick() {
    // Time moves before the delivery, so the handler sees a clock one second on.
    time.advance(1s);
    form->Timer1->Deliver();
  }
  VirtualTimeSource time;
  FakeHostDevices* devices = nullptr;
  std::unique_ptr<HostPc> pc;
  std::unique_ptr<TForm1> form;
};

TEST(LiveWindow, RefusesChangeDosDateWithoutAWritableSystemClockNamingTheSetting) {
  LiveWindow w(false);
  w.form->ChangeDos->setChecked(true);
  // The answer is yes, so a confirmation in place of a refusal would let the test start and fail
  // the checks below.
  const auto boxes = AnswerBoxes(true, [&] { w.form->Simulate1->trigger(); });
  // A request left pending would start on this tick, which makes the checks that nothing started
  // or was written meaningful.
  w.Tick();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("system-clock=writable"), std::string::npos) << boxes[0];
  EXPECT_FALSE(SimActive);
  EXPECT_EQ(w.devices->rtcSets, 0);
  EXPECT_EQ(w.devices->clockSets, 0);
}

TEST(LiveWindow, SetsTheSystemClockForChangeDosDateWhereAllowed) {
  LiveWindow w(true);
  w.form->ChangeDos->setChecked(true);
  const auto boxes = AnswerBoxes(true, [&] { w.form->Simulate1->trigger(); });
  w.Tick();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(SimActive);
  // No date is chosen here, so this relies on the test date the form starts with; floor drops the
  // time of day.
  EXPECT_EQ(floor<days>(w.devices->localNow()), local_days{year{1999} / 12 / 31});
}

TEST(LiveWindow, WarnsOfTheElevenMinuteModeOnceBeforeATestWrites) {
  LiveWindow w(false, true);
  // Declined: nothing written, nothing pending.
  auto boxes = AnswerBoxes(false, [&] { w.form->Simulate1->trigger(); });
  w.Tick();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("11-minute mode"), std::string::npos) << boxes[0];
  EXPECT_FALSE(SimActive);
  EXPECT_EQ(w.devices->rtcSets, 0);
  // Said once: the next request starts without asking.
  boxes = AnswerBoxes(false, [&] { w.form->Simulate1->trigger(); });
  w.Tick();
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(SimActive);
}

TEST(LiveWindow, PutsTheRtcBackOnTheSystemClocksTimeAtRestore) {
  LiveWindow w(false);
  w.form->Simulate1->trigger();
  w.Tick();
  ASSERT_TRUE(SimActive);
  // Fifteen more seconds take the RTC past the test's midnight, hence the year 2000 below.
  for (int second = 0; second < 15; ++second) w.Tick();
  const auto rtc = w.devices->readRtc();
  ASSERT_TRUE(rtc);
  EXPECT_EQ(rtc->year, 2000);
  w.form->BRes->click();
  w.Tick();
  EXPECT_FALSE(SimActive);
  const auto now = w.devices->localNow();
  const auto back = w.devices->readRtc();
  ASSERT_TRUE(back);
  const auto rtcNow = local_days{year{back->year} / back->month / back->day} + hours{back->hour} +
                      minutes{back->minute} + seconds{back->second};
  // The RTC reads in whole seconds while localNow() can carry a fraction: 12:00:17.4 against
  // 12:00:17 leaves 0.4 s, which passes, but a full second behind or any lead fails.
  EXPECT_GE(now - rtcNow, 0s);
  EXPECT_LT(now - rtcNow, 1s);
}

}  // namespace
}  // namespace kronvel::testing
