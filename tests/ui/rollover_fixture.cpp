// SPDX-License-Identifier: MIT
#include "rollover_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "clock/clock_readers.h"
#include "clock/rtc_access.h"
#include "machine_steps.h"
#include "pc/rtc_registers.h"
#include "ui/confirm_dialog.h"

namespace kronvel::testing {

// Adds the virtual time, cut to whole seconds, to the configured start, which must be set. The
// calendar carries the rollover: a start at 23:59:58 on 31 December 1999 plus 3 seconds gives 1
// January 2000, second 1.
TrueClock TrueNow(const MachineConfig& config, const VirtualTimeSource& time) {
  using namespace std::chrono;
  const local_time<seconds> now = *config.start + duration_cast<seconds>(time.now());
  const local_days day = floor<days>(now);
  const year_month_day ymd{day};
  return {ClockDate{static_cast<uint16_t>(static_cast<int>(ymd.year())),
                    static_cast<uint8_t>(static_cast<unsigned>(ymd.month())),
                    static_cast<uint8_t>(static_cast<unsigned>(ymd.day()))},
          static_cast<int>((now - day).count())};
}

// Runs from 0 at midnight to 86399 at 23:59:59, the same scale as TrueClock's seconds, so the two
// can be compared directly.
int SecondOfDay(const ClockTime& time) {
  return time.Hour * 3600 + time.Minute * 60 + time.Second;
}

MachineClocks ReadClocks(Pc& pc) {
  MachineClocks clocks;
  GetDosDate(pc, clocks.dosDate);
  ClockTime dosTime;
  GetDosTime(pc, dosTime);
  clocks.dosSecond = SecondOfDay(dosTime);
  // The year is put together from two registers: century 19 and year 99 give 1999.
  clocks.rtcDate = {static_cast<uint16_t>(ReadRtcRegister(pc, rtc::kCentury) * 100 +
                                          ReadRtcRegister(pc, rtc::kYear)),
                    ReadRtcRegister(pc, rtc::kMonth), ReadRtcRegister(pc, rtc::kDayOfMonth)};
  clocks.rtcSecond = ReadRtcRegister(pc, rtc::kHours) * 3600 +
                     ReadRtcRegister(pc, rtc::kMinutes) * 60 + ReadRtcRegister(pc, rtc::kSeconds);
  return clocks;
}

std::vector<std::string> SimulationSteps(const TracingPc& pc) {
  const std::vector<std::string> all = MachineSteps(pc.trace());
  std::vector<std::string> steps;
  bool sampled = false;
  for (const std::string& step : all) {
    if (!sampled) {
      // The first such step ends the skipped part and is itself left out; without one the result
      // is empty.
      sampled = step == "int 1Ah/00h";
      continue;
    }
    if (step == "raw") break;
    steps.push_back(step);
  }
  return steps;
}

// The action may block in a modal dialog's own event loop, where the timer still fires and gives
// the answer. Returns how many warnings were answered, 0 if none came up.
int AnswerWarnings(WarningAnswer answer, const std::function<void()>& action,
                   bool* stayedOpenAfterHelp) {
  int asked = 0;
  TConfirmDialog* helped = nullptr;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TConfirmDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // The second poll on the same dialog does not count it again. If Help had closed it,
    // `stayedOpenAfterHelp` would keep the caller's value.
    if (dialog == helped) {
      if (stayedOpenAfterHelp) *stayedOpenAfterHelp = dialog->isVisible();
      dialog->YesButton->click();
      return;
    }
    ++asked;
    switch (answer) {
      case WarningAnswer::kYes:
        dialog->YesButton->click();
        break;
      case WarningAnswer::kNo:
        dialog->NoButton->click();
        break;
      case WarningAnswer::kEscape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
      case WarningAnswer::kCloseBox:
        dialog->close();
        break;
      case WarningAnswer::kHelpThenYes:
        dialog->HelpButton->click();
        helped = dialog;  // answered at the next poll, if it is still open
        break;
    }
  });
  // Has to run before the action, which may not return until a dialog is answered.
  poll.start(5);
  action();
  return asked;
}

}  // namespace kronvel::testing
