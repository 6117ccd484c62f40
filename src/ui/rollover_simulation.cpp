// SPDX-License-Identifier: MIT
// The rollover test: requests from the buttons and the menu, the start and the
// restore that the next tick carries out, the restore at closing, and the
// test's steps of every paint.
#include "ui/rollover_simulation.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <optional>

#include "clock/calendar.h"
#include "clock/clock_readers.h"
#include "clock/clock_writers.h"
#include "clock/rtc_timeline.h"
#include "pc/services.h"
#include "ui/combo_box.h"
#include "ui/confirm_dialog.h"
#include "ui/conversion_error.h"
#include "ui/help_requests.h"
#include "ui/live_machine.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

// Where the RTC's real time stood when the running test wrote its own; none
// when the BIOS found the clock not running.
std::optional<RtcTimeline> testTimeline;

void SetRunning(TForm1& form, bool running) {
  form.BSim->setEnabled(!running);
  form.Simulate1->setEnabled(!running);
  form.BRes->setEnabled(running);
  form.Restore1->setEnabled(running);
}

// The saved date moved on by the whole days the test lasted and the real time
// of day from the accumulated ticks; the RTC on its own time, carried across
// the test, or on DOS's when that cannot be had, each in the RTC's own scale
// (a Linux PC's RTC keeps UTC, hours off DOS's local time).
void RestoreRealDateAndTime(TForm1& form) {
  Pc& pc = form.Machine();
  const std::chrono::seconds rtcAhead = pc.rtcAheadOfLocalTime();
  // Read before anything is written: DOS 3.3 writes its own time into the RTC
  // with the date. The rest follows within the same second of the chip.
  const std::optional<int> testSecondNow =
      testTimeline ? ReadRtcSecondOfDay(pc) : std::optional<int>{};
  const ClockDate today = AddDays(SavedDosDate, static_cast<int>(TickTimer->Days));
  ClockDate rtcToday = today;
  if (rtcAhead != std::chrono::seconds{}) {
    ClockTime dosTimeNow;
    GetDosTime(pc, dosTimeNow);
    rtcToday = MovedBy(today, dosTimeNow, rtcAhead).date;
  }
  SetBiosDate(pc, rtcToday);
  SetDosDate(pc, today);
  // Writing the date waits out the RTC's updates; a tick that passed meanwhile
  // counts too, or DOS would be put back that much behind.
  TickTimer->Read(pc, true);
  TickTimer->Apply(pc);
  ClockTime dosTime;
  GetDosTime(pc, dosTime);
  const ClockDateTime dosOnRtc = MovedBy(today, dosTime, rtcAhead);
  const std::optional<RtcDateTime> rtc =
      testSecondNow ? RealRtcTime(*testTimeline, *testSecondNow, dosOnRtc.date, dosOnRtc.time)
                    : std::optional<RtcDateTime>{};
  if (!rtc) {
    if (dosOnRtc.date != rtcToday) SetBiosDate(pc, dosOnRtc.date);
    SetBiosTime(pc, {.Hour = dosOnRtc.time.Hour,
                     .Minute = dosOnRtc.time.Minute,
                     .Second = dosOnRtc.time.Second,
                     .Hundredths = 0});
    return;
  }
  if (rtc->date != rtcToday) SetBiosDate(pc, rtc->date);  // a midnight between DOS and the chip
  SetBiosTime(pc, rtc->time);
}

// Keeps ChangeDos usable when a start request fails: the request is used up,
// so nothing is pending that its state could still change.
void AbandonStart(TForm1& form) {
  form.ChangeDos->setEnabled(true);
}

}  // namespace

void TForm1::BSimClick() {
  // The condition looks at the state the previous request captured, not at
  // what the box shows now.
  ConfirmAnswer answer = ConfirmAnswer::kYes;
  if (!ChangeDosAtStart && PowerState != power::kStateOff) {
    answer =
        AskConfirmation(this, kPowerWarning, [] { OpenHelpContext(kPowerWarningHelpContext); });
  }
  // The timer ticks on while the warning is open. If one of those ticks carried
  // out an earlier request, the test now runs and a Yes has nothing to start.
  if (answer == ConfirmAnswer::kYes && BSim->isEnabled()) Simulate1Click();
}

void TForm1::Simulate1Click() {
  if (!LiveMachineAllowsStart(*this)) return;
  StartPending = true;
  ChangeDosAtStart = ChangeDos->isChecked();
  ChangeDos->setEnabled(false);  // fixed until the start has used it
}

void TForm1::BResClick() {
  Restore1Click();
}

void TForm1::Restore1Click() {
  RestorePending = true;
  ChangeDos->setEnabled(true);
}

void StartSimulation() {
  TForm1& form = *Form1;
  Pc& pc = form.Machine();
  TestIndex = static_cast<int16_t>(form.ComboBox1->ItemIndex());
  StartPending = false;
  int secondsOut = 0;
  try {
    secondsOut = StrToInt(form.ComboBox2->ItemText());
  } catch (const EConvertError&) {
    AbandonStart(form);
    throw;  // ends this tick; the timer shows it
  }
  if (secondsOut > kSecondsPerMinute) secondsOut = kSecondsPerMinute;
  TestTime.Second = static_cast<uint8_t>(kSecondsPerMinute - secondsOut);
  if (SimActive) return;

  if (TestIndex < 0 || TestIndex >= static_cast<int>(TestDates.size())) {
    AbandonStart(form);
    throw EHandlerError(kNoTestChosen);
  }
  SimActive = true;
  GetDosDate(pc, SavedDosDate);
  GetDosTime(pc, SavedDosTime);
  // Before the first write: with the date, DOS 3.3 writes its own time too.
  const std::optional<int> realSecond = ReadRtcSecondOfDay(pc);
  testTimeline =
      realSecond ? std::optional<RtcTimeline>{RtcTimeline{
                       .realSecond = *realSecond,
                       .testSecond = TestTime.Hour * 3600 + TestTime.Minute * 60 + TestTime.Second}}
                 : std::nullopt;
  const ClockDate testDate = TestDates[static_cast<size_t>(TestIndex)];
  SetBiosDate(pc, testDate);
  if (ChangeDosAtStart) SetDosDate(pc, testDate);
  // The base is taken before the DOS time moves the tick count, and the sample
  // after it takes the moved count without counting the jump. The ticks that
  // the RTC writes spend waiting out its updates are counted, each write's by
  // a sample after it, or DOS would be put back that much behind.
  TickTimer->Mark(pc);
  SetBiosTime(pc, TestTime);
  if (ChangeDosAtStart) {
    TickTimer->Read(pc, true);
    const bool dosTimeMoved = SetDosTime(pc, TestTime) == dos::kAccepted;
    TickTimer->Read(pc, !dosTimeMoved);
    // DOS 3.3 and later write their own date into the RTC with the time; one
    // that refused the test date would leave the RTC on the real one.
    SetBiosDate(pc, testDate);
  }
  TickTimer->Read(pc, true);
  SetRunning(form, true);
}

void EndSimulation() {
  TForm1& form = *Form1;
  RestorePending = false;
  if (!SimActive) return;
  RestoreRealDateAndTime(form);
  SimActive = false;
  SetRunning(form, false);
}

void TForm1::FormClose() {
  // A test still running is ended as a restore would end it, with the ticks
  // since the last sample counted; a pending start is dropped.
  if (SimActive) {
    TickTimer->Read(pc_, true);
    RestoreRealDateAndTime(*this);
  }
  SimActive = false;
}

void TForm1::PaintSelectorDefaults() {
  // Only the first paint: later paints come whenever something uncovers the
  // window, a selector's own list included, and must keep the user's choice.
  if (firstPaintDone_) return;
  firstPaintDone_ = true;
  ComboBox1->SetItemIndex(kDefaultTestItem);
  ComboBox2->SetItemIndex(kDefaultSecondsOutItem);
}

void TForm1::PaintLoadTests() {
  if (AutoMode) {
    SimActive = false;
    AutoMode = false;
  }
  TestTime = kTestTimeAtPaint;
  for (size_t i = 0; i < TestDates.size(); ++i) TestDates[i] = kRolloverTests[i].date;
}

}  // namespace kronvel
