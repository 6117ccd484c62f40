// SPDX-License-Identifier: MIT
// The program's window on this virtual PC's own RTC, used as a user would:
// every rollover test with and without Year 2000 Correction, then Restore; and
// Change DOS Date refused while the system clock is read-only.
#include <gtest/gtest.h>
#include <sys/timex.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "real_host.h"
#include "report/runs/window_session.h"
#include "ui/live_machine.h"
#include "ui/main_window.h"
#include "ui/rollover_tests.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr int kThreeSecondsOut = 6;
static_assert(kSecondsOutItems[kThreeSecondsOut] == "3");

LocalNanoseconds RtcNow(HostPc& host) {
  const auto rtc = host.devices().readRtc();
  if (!rtc) return {};
  return local_days{year{rtc->year} / rtc->month / rtc->day} + hours{rtc->hour} +
         minutes{rtc->minute} + seconds{rtc->second};
}

// The RTC shows the system clock's whole seconds: up to a second behind it,
// never ahead. The system clock is read between two readings of the RTC that
// agree, so that a stall of the virtual CPU between the reads cannot pass for
// a late RTC.
void ExpectRtcOnTheTrueTime(HostPc& host, const std::string& what) {
  constexpr int kAttempts = 5;
  nanoseconds late{};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const auto before = RtcNow(host);
    const auto now = TrueTimeOnRtc(host);
    late = now - before;
    if (RtcNow(host) == before) break;
  }
  EXPECT_GE(late, -50ms) << what;
  EXPECT_LT(late, 1s + 50ms) << what;
}

struct Session {
  explicit Session(bool writable) : host(OpenRealHost(writable)) {
    window = std::make_unique<report::WindowSession>(*host, realTime);
    window->Window().SetLiveMachine({.systemClockWritable = writable,
                                     .rtcKeptInStep = {},
                                     .inStepWarned = true,
                                     .testRefusal = [this] { return host->TestRefusal(); }});
    EXPECT_TRUE(window->ShowAndPaint());
  }
  SteadyTimeSource realTime;
  std::unique_ptr<HostPc> host;
  std::unique_ptr<report::WindowSession> window;
};

TEST(HostWindow, EveryRolloverTestWithAndWithoutTheCorrectionIsRestoredWithinASecond) {
  Session s(false);
  s.window->ChooseSecondsOut(kThreeSecondsOut);
  for (int item = 0; item < static_cast<int>(kRolloverTests.size()); ++item) {
    for (const bool correction : {false, true}) {
      const std::string what = std::string{kRolloverTests[static_cast<size_t>(item)].caption} +
                               (correction ? ", correction on" : ", correction off");
      s.window->ChooseTest(item);
      s.window->SetYear2000Correction(correction);
      s.window->Simulate();
      s.window->Tick(1s);  // the start
      ASSERT_TRUE(SimActive) << what;
      const ClockDate test = kRolloverTests[static_cast<size_t>(item)].date;
      EXPECT_EQ(floor<days>(RtcNow(*s.host)), local_days{year{test.Year} / test.Month / test.Day})
          << what;
      for (int second = 0; second < 5; ++second) s.window->Tick(1s);
      // Past midnight: QEMU's chip carried the century itself.
      const auto next = local_days{year{test.Year} / test.Month / test.Day} + days{1};
      EXPECT_EQ(floor<days>(RtcNow(*s.host)), next) << what;
      s.window->Restore();
      s.window->Tick(1s);
      ASSERT_FALSE(SimActive) << what;
      ExpectRtcOnTheTrueTime(*s.host, what);
    }
  }
}

TEST(HostWindow, ChangeDosDateIsRefusedWithoutAWritableSystemClock) {
  Session s(false);
  s.window->SetChangeDosDate(true);
  QString shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  s.window->Simulate();
  s.window->Tick(1s);
  EXPECT_NE(shown.indexOf("system-clock=writable"), -1) << shown.toStdString();
  EXPECT_FALSE(SimActive);
  ExpectRtcOnTheTrueTime(*s.host, "nothing written");
}

TEST(HostWindow, ChangeDosDateSetsTheSystemClockWhenWritableAndRestoresIt) {
  Session s(true);
  const auto before = s.host->devices().localNow();
  const auto steadyBefore = s.realTime.now();
  s.window->ChooseSecondsOut(kThreeSecondsOut);
  s.window->ChooseTest(0);
  s.window->SetChangeDosDate(true);
  s.window->Simulate();
  s.window->Tick(1s);
  ASSERT_TRUE(SimActive);
  EXPECT_EQ(floor<days>(s.host->devices().localNow()), local_days{year{1999} / 12 / 31});
  for (int second = 0; second < 5; ++second) s.window->Tick(1s);
  EXPECT_EQ(floor<days>(s.host->devices().localNow()), local_days{year{2000} / 1 / 1});
  s.window->Restore();
  s.window->Tick(1s);
  // The system clock back on the true time: within a tick and its rounding.
  const auto truth = before + (s.realTime.now() - steadyBefore);
  EXPECT_LT(abs(s.host->devices().localNow() - truth), 200ms);
  ExpectRtcOnTheTrueTime(*s.host, "after the restore");
}

TEST(HostWindow, ClosingTheWindowDuringATestPutsTheTrueTimeBack) {
  Session s(false);
  s.window->ChooseTest(0);
  s.window->Simulate();
  s.window->Tick(1s);
  ASSERT_TRUE(SimActive);
  EXPECT_EQ(floor<days>(RtcNow(*s.host)), local_days{year{1999} / 12 / 31});
  s.window.reset();  // closes the window, as the user ends the program
  ExpectRtcOnTheTrueTime(*s.host, "after closing");
}

// The 11-minute mode as the kernel reports it: set here, inside the virtual
// PC only, by marking its system clock synchronised, and unmarked after.
TEST(HostDevices, SeeWhenTheKernelKeepsTheRtcInStep) {
  auto host = OpenRealHost(false);
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->devices().rtcKeptInStep());  // nothing synchronises this PC's clock
  timex status{};
  status.modes = ADJ_STATUS;
  status.status = 0;  // STA_UNSYNC clear
  ASSERT_GE(::adjtimex(&status), 0);
  EXPECT_TRUE(host->devices().rtcKeptInStep());
  status.modes = ADJ_STATUS;
  status.status = STA_UNSYNC;
  ASSERT_GE(::adjtimex(&status), 0);
  EXPECT_FALSE(host->devices().rtcKeptInStep());
}

}  // namespace
}  // namespace kronvel::testing
