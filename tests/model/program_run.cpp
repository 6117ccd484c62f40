// SPDX-License-Identifier: MIT
#include "program_run.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "emulated/machine_profiles.h"
#include "help/help_commands.h"
#include "modal_script.h"
#include "pc/services.h"
#include "start_up_model.h"
#include "ui/combo_box.h"
#include "ui/confirm_dialog.h"
#include "ui/help_requests.h"
#include "ui/main_window.h"
#include "ui/radio_button.h"
#include "ui/rollover_tests.h"
#include "ui/string_grid.h"

namespace kronvel::model {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr nanoseconds kDay = days{1};

// Four BIOS calls fall between the accumulator's samples in a start and a
// restore, each waiting 5000 polls of a microsecond when the update flag is
// stuck; with DOS's rounding to whole ticks, a test may cost up to a tick.
constexpr nanoseconds kStuckLossPerTest = 4 * BiosTimeServices::kUpdateWaitPolls * 1us + 55ms;

// Texts a user might type into a selector: none of them selects a list item.
constexpr std::array<const char*, 7> kTypedTexts{"5", "10", "abc", "", "-3", "99999999999", " 8"};

// Takes a span since the epoch and prints it with no time zone. A plain time of day works too: it
// prints under 1970-01-01, and the callers that want the time alone cut that date off again.
std::string Hms(nanoseconds t) {
  // Rounding down, not towards zero, keeps the time of day from going negative for a moment before
  // 1970.
  const sys_days day = sys_days{floor<days>(t)};
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{duration_cast<milliseconds>(t - day.time_since_epoch())};
  char text[40];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld.%03ld", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
      static_cast<long>(time.seconds().count()), static_cast<long>(time.subseconds().count()));
  return text;
}

// Distance on a clock face of one day.
nanoseconds AcrossMidnight(nanoseconds a, nanoseconds b) {
  // The remainder has the sign of the difference, so it can lie anywhere between minus and plus
  // one day; the next line brings a negative one up into the range from 0 to a day.
  nanoseconds d = (a - b) % kDay;
  if (d < 0ns) d += kDay;
  // The shorter way round wins. For 23:59:59 and 00:00:01 the difference is 86398 s one way and 2
  // s the other, so the result is 2 s and never more than half a day.
  return std::min(d, kDay - d);
}

}  // namespace

// Adds one run's counts to a shard's sum. A new counter needs a line here as well as in Summary(),
// or the shard's report shows it as if no run had counted anything.
RunTotals& RunTotals::operator+=(const RunTotals& o) {
  sequences += o.sequences;
  steps += o.steps;
  ticks += o.ticks;
  starts += o.starts;
  restores += o.restores;
  closesDuringTest += o.closesDuringTest;
  warnings += o.warnings;
  errorBoxes += o.errorBoxes;
  ticksInModals += o.ticksInModals;
  trueMidnights += o.trueMidnights;
  faultedMachines += o.faultedMachines;
  powerCycles += o.powerCycles;
  startUpsChecked += o.startUpsChecked;
  return *this;
}

std::string RunTotals::Summary() const {
  std::ostringstream out;
  out << sequences << " sequences, " << steps << " steps, " << ticks << " ticks (" << ticksInModals
      << " inside modal boxes), " << starts << " starts, " << restores << " restores, "
      << closesDuringTest << " closes during a test, " << warnings << " power warnings, "
      << errorBoxes << " error boxes, " << trueMidnights << " true midnights crossed, "
      << faultedMachines << " machines with faults, " << powerCycles << " power cycles ("
      << startUpsChecked << " start-ups checked against the profile's rules)";
  return out.str();
}

// Both generators start from the one seed, so the seed alone is enough to repeat a run. The XOR
// gives the second a different starting value, so that the two do not follow the same stream.
ProgramRun::ProgramRun(uint64_t seed)
    : seed_(seed), rng_(seed), machineRng_(seed ^ 0x9E3779B97F4A7C15u) {}

// Both globals can point at what this run owns, the help engine and the about box, so they are
// cleared before the members go. Run() does the same at its end; clearing twice does no harm.
ProgramRun::~ProgramRun() {
  SetHelpEngine(nullptr);
  AboutBox = nullptr;
}

// Builds the machine from random draws, so the order of the draws is part of what a seed means:
// moving, adding or dropping one changes the machine and the steps that an old seed replays.
MachineConfig ProgramRun::RandomMachine() {
  MachineConfig config;
  // Now and then one of the critical dates, else any.
  static constexpr std::array<year_month_day, 5> kCriticalDates{
      year{1999} / 12 / 31, year{2000} / 2 / 28, year{2000} / 12 / 31, year{2004} / 2 / 28,
      year{2099} / 12 / 31};
  // Drawn even when a critical date takes its place, so that the choice does not shift the draws
  // after it. Braces evaluate from left to right, which fixes the order of year, month and day;
  // the day stops at 28 because every month has one.
  const year_month_day anyDate{year{Uniform(1980, 2098)},
                               month{static_cast<unsigned>(Uniform(1, 12))},
                               day{static_cast<unsigned>(Uniform(1, 28))}};
  const year_month_day date =
      MachineChance(0.3)
          ? kCriticalDates[static_cast<size_t>(MachineUniform(0, kCriticalDates.size() - 1))]
          : anyDate;
  // Often just before the true midnight, so that the runs cross it.
  const seconds time = Chance(0.5) ? seconds{86400 - Uniform(1, 150)} : seconds{Uniform(0, 86399)};
  config.start = local_days{date} + time;
  // Any machine of the table, now and then with a trait of its own.
  config.profile =
      &kMachineProfiles[static_cast<size_t>(MachineUniform(0, kMachineProfiles.size() - 1))];
  constexpr std::array kCenturies{CenturyMode::kRam, CenturyMode::kChip, CenturyMode::kCounter,
                                  CenturyMode::kRam37h};
  // This value and the next two are drawn whether or not they are used below. An override then
  // changes the machine without moving the draws that follow.
  const CenturyMode century = kCenturies[static_cast<size_t>(Uniform(0, kCenturies.size() - 1))];
  const MidnightReport midnight = Chance(0.5) ? MidnightReport::kCount : MidnightReport::kFlag;
  const DosMidnight dosMidnight = Chance(0.5) ? DosMidnight::kCount : DosMidnight::kFlag;
  if (MachineChance(0.2)) config.century = century;
  if (MachineChance(0.2)) config.midnight = midnight;
  if (MachineChance(0.2)) config.dosMidnight = dosMidnight;
  const int power = Uniform(0, 4);
  if (power == 0) {
    // No value is not the same as kStateOff: this machine has no power state to report at all, and
    // the log prints "none" for it.
    config.power.reset();
  } else {
    // Here power is 1 to 4, so the index runs from 0 to 3. kStateAdv stands in the list twice and
    // comes up on two machines in five, the other choices on one in five each.
    config.power = std::array<uint8_t, 4>{power::kStateOff, power::kStateStd, power::kStateAdv,
                                          power::kStateAdv}[power - 1];
  }
  // Faults, each now and then.
  config.updateFlagStuck = Chance(0.03);
  config.clockStopped = Chance(0.05);
  config.dosRefusesDates = Chance(0.06);
  config.dosRefusesTimes = Chance(0.06);
  // Without a draw the value keeps its default. Run() counts a machine as faulted when this or the
  // unload time is above zero.
  if (Chance(0.1)) config.powerCycle = seconds{Uniform(1, 30)};
  if (Chance(0.1)) config.powerUnload = seconds{Uniform(1, 120)};
  return config;
}

// Of twenty equal draws, two give "A", one "a", one "A" twice and the other sixteen no argument.
QStringList ProgramRun::RandomArguments() {
  switch (Uniform(0, 19)) {
    case 0:
    case 1:
      return {QStringLiteral("A")};
    case 2:
      return {QStringLiteral("a")};
    case 3:
      return {QStringLiteral("A"), QStringLiteral("A")};
    default:
      return {};
  }
}

// Plays one sequence and returns true if no check failed. Nothing here clears the failure, the log
// or the counts of an earlier call, so one object serves one run.
bool ProgramRun::Run() {
  config_ = RandomMachine();
  arguments_ = RandomArguments();
  const QStringList& arguments = arguments_;
  {
    std::ostringstream out;
    // RandomMachine() always sets the start, so it can be read here without a test. The restart in
    // PowerCycle() clears it only in its own copy.
    out << "machine: " << config_.profile->name << ", start "
        << Hms(config_.start->time_since_epoch())
        << (config_.updateFlagStuck ? ", update flag stuck" : "")
        << (config_.clockStopped ? ", clock stopped" : "")
        << (config_.dosRefusesDates ? ", DOS refuses dates" : "")
        << (config_.dosRefusesTimes ? ", DOS refuses times" : "") << ", power "
        << (config_.power ? std::to_string(*config_.power) : "none") << ", power cycle "
        << config_.powerCycle.count() << " s, power unload " << config_.powerUnload.count()
        << " s; arguments \"" << arguments.join(' ').toStdString() << '"';
    Note(out.str());
  }
  totals_.sequences = 1;
  totals_.faultedMachines = config_.updateFlagStuck || config_.clockStopped ||
                            config_.dosRefusesDates || config_.dosRefusesTimes ||
                            config_.powerCycle.count() > 0 || config_.powerUnload.count() > 0;

  SetHelpEngine(&help_);
  machine_ = std::make_unique<Machine>(config_, arguments);
  // Lives as long as the run. A box without a script would otherwise hold the run in the box's own
  // loop; the guard records the failure and rejects the dialog, and the step loop then ends on the
  // failure.
  UnexpectedModalGuard guard([this](const QString& what) { Fail(what.toStdString()); });
  StartProgram();
  CheckAlways();

  // The number of steps is drawn up front, from 15 to 60. A failure ends the loop early, so the
  // last lines of the log are the steps that led to it.
  const int steps = Uniform(15, 60);
  for (int step = 0; step < steps && failure_.empty(); ++step) {
    Step();
    if (failure_.empty() && !closed_) CheckAlways();
  }
  // The closing checks are part of the test: a run that still has a test active must put the
  // clocks back here.
  if (failure_.empty() && !closed_) Close();

  // Undone in the reverse order of the set-up, with the global cleared as soon as its about box is
  // gone.
  about_.reset();
  AboutBox = nullptr;
  machine_.reset();
  SetHelpEngine(nullptr);
  return failure_.empty();
}

// The program's start on the machine as it stands: the true clock is what DOS
// shows then.
void ProgramRun::StartProgram() {
  // Each start gets a new true clock, taken from the machine as it is now. After a power cycle the
  // old one would still refer to the machine that is gone.
  trueClock_ = std::make_unique<TrueClock>(machine_->pc, machine_->pc.traits().midnight);
  // The day that a DOS refusing dates stays on. CheckDosIsTrue() compares with it to tell whether
  // a true midnight has passed since the start.
  trueDayAtStart_ = floor<days>(trueClock_->AtPowerOn()).count();
  about_ = std::make_unique<TAboutBox>();
  AboutBox = about_.get();
  closed_ = false;
  minimised_ = false;
  TForm1& form = *machine_->form;
  if (AutoMode) {
    form.show();  // as an icon: no paint until the user restores it
    QApplication::processEvents();
    minimised_ = true;
  } else {
    machine_->form.ShowAndPaint();
  }
}

// Off for seconds, hours, days or years. The fraction puts the last update at
// the power-on itself: the RTC then shows its time with nothing of the second
// gone, as a new chip shows its start, and DOS starts within a tick of it.
nanoseconds ProgramRun::RandomTimeOff(nanoseconds untilUpdate) {
  seconds whole{0};
  // The four ranges are equally likely: up to five minutes, up to a day, 1 to 41 days, and 300 to
  // 1200 days.
  switch (MachineUniform(0, 3)) {
    case 0:
      whole = seconds{MachineUniform(0, 300)};
      break;
    case 1:
      whole = seconds{MachineUniform(0, 86400)};
      break;
    case 2:
      whole = days{MachineUniform(1, 40)} + seconds{MachineUniform(0, 86399)};
      break;
    default:
      // Whole days alone: apart from the fraction added below, the time of day stays the same and
      // the date is what changes.
      whole = days{MachineUniform(300, 1200)};
      break;
  }
  // The moment, counted from the power-off, at which the first update ends. Updates follow once a
  // second, so adding whole seconds to its fraction lands on the end of an update again. If it is
  // 1.25 s and 10 s were drawn, the time off is 10.25 s, nine updates later.
  const nanoseconds firstEnd = untilUpdate + RtcChip::kUpdateCycle;
  return whole + firstEnd % seconds{1};
}

void ProgramRun::PowerCycle() {
  // The program has to be closed before the CMOS is saved: closing during a test puts the clocks
  // back, and the saved state must hold those and not the test's.
  Close();
  if (!failure_.empty()) return;
  ++totals_.powerCycles;
  // A copy, as the machine it comes from is destroyed below before the new one is built from it.
  const CmosState saved = machine_->pc.Cmos();
  const nanoseconds off = RandomTimeOff(saved.rtc.untilUpdate);
  // Worked out from the saved state before the new machine exists, so the expectation cannot be
  // influenced by what that machine does. It is empty when there is no prediction to compare.
  const std::optional<StartUpClocks> expected = ExpectedStartUp(saved, off, config_);
  Note("power off for " + std::to_string(duration_cast<milliseconds>(off).count()) +
       " ms, then on" + (expected ? ": expect " + expected->Text() : ""));

  about_.reset();
  AboutBox = nullptr;
  machine_.reset();
  // As the program starts from its CMOS file: the setting's start is not set again.
  MachineConfig restart = config_;
  restart.start.reset();
  // The callback holds the expectation by reference, so it may run only while this method does. It
  // reads the clocks before StartProgram() can change anything.
  machine_ =
      std::make_unique<Machine>(restart, arguments_, saved, off, [this, &expected](EmulatedPc& pc) {
        // Without a prediction the comparison with DOS's time is left out too, and the start-up is
        // not counted as checked.
        if (!expected) return;
        ++totals_.startUpsChecked;
        // The century is read at the byte this machine's profile names, which need not be 32h.
        const StartUpClocks shown{.century = pc.cmos(CenturyByteOf(pc.traits().century)),
                                  .year = pc.cmos(rtc::kYear),
                                  .month = pc.cmos(rtc::kMonth),
                                  .day = pc.cmos(rtc::kDayOfMonth),
                                  .hours = pc.cmos(rtc::kHours),
                                  .minutes = pc.cmos(rtc::kMinutes),
                                  .seconds = pc.cmos(rtc::kSeconds),
                                  .dos = sys_days{pc.dosDate()},
                                  .postError = pc.lastStartUp().postError};
        if (shown != *expected) {
          Fail("after the power cycle the machine shows " + shown.Text() + ", its rules give " +
               expected->Text());
        }
        // The tick count is set from the RTC's time.
        const seconds dos = duration_cast<seconds>(DosNow(pc, pc.traits().midnight) % kDay);
        if (!config_.clockStopped && !config_.updateFlagStuck &&
            AcrossMidnight(dos, RtcTimeOfDay(pc)) > 1s) {
          Fail("after the power cycle DOS's time is not the RTC's");
        }
      });
  // A mismatch found by the callback ends the cycle here, so the program is not started on a
  // machine already known to be wrong.
  if (!failure_.empty()) return;
  StartProgram();
}

// Makes one random move. The limits below add up: a pick under 45 is a tick (45 in 100), one from
// 45 to 52 a click on Simulate (8 in 100), and so on. A new move must take its share from a
// neighbour, and every change gives old seeds other sequences.
void ProgramRun::Step() {
  ++totals_.steps;
  TForm1& form = *machine_->form;
  // Must return at once: the power cycle destroys the machine, and the reference to its form taken
  // above is then dead.
  if (MachineChance(0.03)) return PowerCycle();
  const int pick = Uniform(0, 99);
  // While the window is an icon the user can only restore it; the timer runs.
  if (minimised_ && pick >= 45) {
    // Picks from 45 to 59 restore the window and those from 60 up do nothing, so ticks keep their
    // share while the program is an icon.
    if (pick < 60) RestoreWindow();
    return;
  }
  if (pick < 45) {
    // Mostly a second, now and then a long hold-up of the message loop.
    const nanoseconds delay =
        Chance(0.8) ? nanoseconds{1s} : nanoseconds{milliseconds{Uniform(500, 60000)}};
    Tick(delay);
  } else if (pick < 53) {
    ClickSimulate();
  } else if (pick < 57) {
    Note("menu Simulate");
    // No script waits for a box here, unlike in ClickSimulate(). A box that this menu item opened
    // would be reported by the guard.
    if (form.Simulate1->isEnabled()) form.Simulate1->trigger();
  } else if (pick < 62) {
    Note("click Restore");
    // click() does nothing on a disabled button, so the button moves need no test for it and also
    // try the button in states that forbid it.
    form.BRes->click();
  } else if (pick < 65) {
    Note("menu Restore");
    if (form.Restore1->isEnabled()) form.Restore1->trigger();
  } else if (pick < 70) {
    Note("click Change DOS Date");
    form.ChangeDos->click();
  } else if (pick < 72) {
    Note("click Year 2000 Correction");
    form.AdjustCheck->click();
  } else if (pick < 75) {
    Note("click Read Bios");
    form.ReadBios->click();
  } else if (pick < 83) {
    ChooseItem(Chance(0.5));
  } else if (pick < 86) {
    TypeInto(Chance(0.4));
  } else if (pick < 88) {
    Note("double-click the count");
    QTest::mouseDClick(form.Edit3, Qt::LeftButton);
  } else if (pick < 90) {
    // The about box can stay open over several steps while other moves go on; the same pick opens
    // it or, if it is open, closes it.
    if (about_->isVisible()) {
      Note("About: OK");
      about_->OKButton->click();
    } else {
      Note("menu About");
      form.About1->trigger();
    }
  } else if (pick < 93) {
    PaintByShowing();
  } else if (pick < 95) {
    Minimise();
  } else if (pick < 98) {
    ClickPowerButton();
  } else {
    Note("F1 on Change DOS Date");
    QTest::keyClick(form.ChangeDos, Qt::Key_F1);
  }
  // Lets posted events take effect before CheckAlways() looks at the controls.
  QApplication::processEvents();
}

// Moves virtual time on and delivers one timer tick, having first worked out from the state before
// it what the tick must do. A delay of 60 s is one late tick, not sixty. It can be entered again
// from inside a box that it opened itself.
void ProgramRun::Tick(nanoseconds delay) {
  TForm1& form = *machine_->form;
  const int64_t dayBefore = floor<days>(trueClock_->Now(machine_->pc)).count();
  machine_->time.advance(delay);
  const int64_t dayAfter = floor<days>(trueClock_->Now(machine_->pc)).count();
  totals_.trueMidnights += dayAfter - dayBefore;
  ++totals_.ticks;
  Note("tick after " + std::to_string(duration_cast<milliseconds>(delay).count()) + " ms, true " +
       Clock());

  // Copies of the globals, because the tick changes them and the checks below need the values it
  // started from.
  const bool simActive = SimActive;
  const bool startPending = StartPending;
  const bool restorePending = RestorePending;
  // A start fails on a seconds-out text that is no number, and a new test on
  // no test chosen; either ends the tick in the error box.
  const bool startFails = startPending && (form.ComboBox2->ItemIndex() < 0 ||
                                           (!simActive && form.ComboBox1->ItemIndex() < 0));
  // At most one of the two can be true: a start needs that no test is active, a restore that one
  // is.
  const bool starts = startPending && !startFails && !simActive;
  const bool restores = restorePending && !startFails && simActive;

  // Set up before the tick, since the box holds the tick in its own loop until it is answered.
  // Without an expected failure there is no script, so an error box that appears anyway is caught
  // by the guard.
  std::unique_ptr<ModalScript> errorBox;
  if (startFails) {
    errorBox = std::make_unique<ModalScript>(IsErrorBox, [this](QWidget* box) {
      ++totals_.errorBoxes;
      Note("error box: \"" + static_cast<QMessageBox*>(box)->text().toStdString() + "\"");
      TicksWhileModal();
      Note("error box: OK");
      // Pressed even if a tick inside the box has failed; otherwise the box would stay open and
      // the outer tick would never return.
      static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
  }
  // Returns only after any box it opened has been closed.
  machine_->form.Tick();
  if (errorBox && !errorBox->Seen()) Fail("the start should have failed with the error box");
  if (!failure_.empty()) return;

  // The request must be used up although it failed, or the next tick would fail on it again.
  if (startFails && (StartPending || SimActive != simActive)) {
    Fail("a failed start left a request pending or changed the test state");
  }
  if (starts) {
    // More than a statistic: with a stuck update flag CheckDosIsTrue() allows DOS a loss for each
    // start counted here.
    ++totals_.starts;
    if (!SimActive) Fail("a pending start did not start the test");
    CheckStart();
  }
  if (restores) {
    ++totals_.restores;
    if (SimActive) Fail("a pending restore left the test running");
    CheckClocksPutBack("after the restore");
  }
  CheckAfterTick(startFails);
}

void ProgramRun::TicksWhileModal() {
  // In three boxes out of ten the user is slow, and one to three ticks of a second run while the
  // box is open, as the timer goes on in a modal loop.
  if (!Chance(0.3)) return;
  const int ticks = Uniform(1, 3);
  for (int i = 0; i < ticks && failure_.empty(); ++i) {
    ++totals_.ticksInModals;
    Tick(1s);
    if (failure_.empty()) CheckAlways();
  }
}

// Works out beforehand whether the click must bring up the power warning, answers it at random,
// and then compares the request with the answer.
void ProgramRun::ClickSimulate() {
  TForm1& form = *machine_->form;
  Note("click Simulate");
  // Read before the click, because the click can change the controls and the flags these values
  // come from.
  const bool enabled = form.BSim->isEnabled();
  const bool asks = enabled && !ChangeDosAtStart && PowerState != power::kStateOff;
  const bool pendingBefore = StartPending;
  // No question counts as a Yes: an enabled button that does not ask must lead to a request just
  // the same.
  bool answeredYes = !asks;
  std::unique_ptr<ModalScript> warning;
  if (asks) {
    // The script writes to the local answer by reference. The script is declared after it and so
    // goes first.
    warning = std::make_unique<ModalScript>(IsConfirmation, [this, &answeredYes](QWidget* box) {
      ++totals_.warnings;
      auto* dialog = static_cast<TConfirmDialog*>(box);
      TicksWhileModal();
      // The box must be closed on a failure too, or the click that opened it would never return.
      if (!failure_.empty()) return dialog->reject();
      if (Chance(0.25)) {
        Note("warning: Help");
        // Counted before the button is pressed, so that exactly one new call can be required
        // whatever help was asked for earlier in the run.
        const size_t calls = help_.calls.size();
        dialog->HelpButton->click();
        if (help_.calls.size() != calls + 1 || help_.calls.back().command != kHelpContext ||
            help_.calls.back().data != 1) {
          Fail("the warning's Help button did not ask for help context 1");
        }
        if (!dialog->isVisible()) Fail("the warning closed on Help");
      }
      // Yes in half of the cases, No and Esc in a quarter each. Esc leaves the answer at No.
      switch (Uniform(0, 3)) {
        case 0:
        case 1:
          Note("warning: Yes");
          answeredYes = true;
          dialog->YesButton->click();
          break;
        case 2:
          Note("warning: No");
          dialog->NoButton->click();
          break;
        default:
          Note("warning: Esc");
          QTest::keyClick(dialog, Qt::Key_Escape);
          break;
      }
    });
  }
  form.BSim->click();
  if (warning && !warning->Seen()) Fail("Simulate should have asked with the power warning");
  if (!failure_.empty()) return;
  // A disabled button ignores the click, so nothing about a request can be required of it.
  if (!enabled) return;
  // Ticks inside the warning may have carried out an earlier request; a test
  // that now runs leaves a Yes nothing to start.
  if (answeredYes && !SimActive && !StartPending) Fail("Simulate answered Yes requested no start");
  if (answeredYes && SimActive && StartPending) {
    Fail("Simulate answered Yes after a tick inside the warning had started the test");
  }
  // A request that was already pending before the click is not the fault of the No.
  if (!answeredYes && StartPending && !pendingBefore)
    Fail("Simulate answered No requested a start");
}

void ProgramRun::ChooseItem(bool tests) {
  TComboBox* box = tests ? machine_->form->ComboBox1 : machine_->form->ComboBox2;
  const int item = Uniform(0, box->count() - 1);
  Note(std::string("choose \"") + box->itemText(item).toStdString() + "\"");
  // Setting the index in code does not send the activated signal that a user's choice sends, so it
  // is sent by hand on the next line.
  box->setCurrentIndex(item);
  emit box->activated(item);
  if (box->ItemIndex() != item) Fail("a chosen item is not the selected item");
}

void ProgramRun::TypeInto(bool tests) {
  TComboBox* box = tests ? machine_->form->ComboBox1 : machine_->form->ComboBox2;
  const char* text = kTypedTexts[static_cast<size_t>(Uniform(0, kTypedTexts.size() - 1))];
  Note(std::string(tests ? "type into the tests \"" : "type into seconds out \"") + text + "\"");
  // Selecting all and pressing Backspace empties the field through its key handling, so the new
  // text is not added to the old.
  box->lineEdit()->selectAll();
  QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
  QTest::keyClicks(box->lineEdit(), QString::fromUtf8(text));
  // Tick() relies on this: an index below zero is how it knows that a pending start must fail.
  if (box->ItemIndex() != -1 || !box->ItemText().isEmpty()) {
    Fail("a typed text counts as a selected item");
  }
}

void ProgramRun::PaintByShowing() {
  Note("paint (hide and show)");
  TForm1& form = *machine_->form;
  // Hiding and showing again makes the window paint, and the paint is what loads the test time and
  // dates checked below.
  form.hide();
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) Fail("the window did not come back");
  QApplication::processEvents();
  if (AutoMode) Fail("a paint left the automatic-start flag set");
  // The time the tests start from is 23:59:50, ten seconds before midnight.
  if (TestTime.Hour != 23 || TestTime.Minute != 59 || TestTime.Second != 50) {
    Fail("a paint did not load the test time");
  }
  for (size_t i = 0; i < TestDates.size(); ++i) {
    if (TestDates[i] != kRolloverTests[i].date) Fail("a paint did not load the test dates");
  }
}

void ProgramRun::Minimise() {
  Note("minimise");
  machine_->form->showMinimized();
  QApplication::processEvents();
  minimised_ = true;
}

void ProgramRun::RestoreWindow() {
  Note("restore the window");
  TForm1& form = *machine_->form;
  form.showNormal();
  if (!QTest::qWaitForWindowExposed(&form)) Fail("the window did not come back");
  QApplication::processEvents();
  minimised_ = false;
  // After an automatic start this is the window's first paint, the one that has to clear the flag.
  if (AutoMode) Fail("the first paint left the automatic-start flag set");
}

void ProgramRun::ClickPowerButton() {
  TForm1& form = *machine_->form;
  TRadioButton* buttons[] = {form.PowerOff, form.PowerStd, form.PowerAdv};
  TRadioButton* button = buttons[Uniform(0, 2)];
  // A hidden button takes no click and leaves no line in the log.
  if (!button->isVisible()) return;
  Note("click " + button->text().toStdString());
  button->click();
}

void ProgramRun::Close() {
  // Read before the window closes, since closing ends the test and clears the flag.
  const bool active = SimActive;
  Note(std::string("close the window") + (active ? " during a test" : ""));
  machine_->form->close();
  QApplication::processEvents();
  closed_ = true;
  if (SimActive) Fail("closing left the test active");
  // Closing during a test must put back both clocks; without one, DOS alone is compared with the
  // true time.
  if (active) {
    ++totals_.closesDuringTest;
    CheckClocksPutBack("after closing during a test");
  } else {
    CheckDosIsTrue("after closing");
  }
}

// The state table of the rollover test and the enabled controls of each state.
void ProgramRun::CheckAlways() {
  if (!failure_.empty()) return;
  TForm1& form = *machine_->form;
  struct Row {
    const char* name;
    bool simActive, startPending, restorePending, simulate, restore, changeDos;
  };
  // Three flags make eight combinations and these four are allowed. The last three columns say
  // which controls must be enabled; Simulate stays enabled while a start is pending, and Change
  // DOS Date does so while a restore is.
  static constexpr Row kTable[] = {
      {"Idle", false, false, false, true, false, true},
      {"Start requested", false, true, false, true, false, false},
      {"Active", true, false, false, false, true, false},
      {"Restore requested", true, false, true, false, true, true},
  };
  const Row* row = nullptr;
  for (const Row& r : kTable) {
    if (r.simActive == SimActive && r.startPending == StartPending &&
        r.restorePending == RestorePending) {
      row = &r;
    }
  }
  if (!row) {
    std::ostringstream out;
    out << "a state outside the table: SimActive " << SimActive << ", StartPending " << StartPending
        << ", RestorePending " << RestorePending;
    return Fail(out.str());
  }
  // The button and the menu item are read separately, as both must follow the same column.
  const bool simulate = form.BSim->isEnabled(), simulateMenu = form.Simulate1->isEnabled();
  const bool restore = form.BRes->isEnabled(), restoreMenu = form.Restore1->isEnabled();
  if (simulate != row->simulate || simulateMenu != row->simulate || restore != row->restore ||
      restoreMenu != row->restore || form.ChangeDos->isEnabled() != row->changeDos) {
    std::ostringstream out;
    out << "state " << row->name << " with the controls: Simulate " << simulate << "/"
        << simulateMenu << ", Restore " << restore << "/" << restoreMenu << ", Change DOS Date "
        << form.ChangeDos->isEnabled();
    return Fail(out.str());
  }
  if (SimActive && (TestIndex < 0 || TestIndex >= static_cast<int>(TestDates.size()))) {
    Fail("a test runs with an index outside the test table: " + std::to_string(TestIndex));
  }
  // While a test runs DOS may show the test's date, so it is held to the true time only when none
  // does.
  if (!SimActive) CheckDosIsTrue("with no test running");
}

void ProgramRun::CheckAfterTick(bool errorShown) {
  if (!failure_.empty()) return;
  TForm1& form = *machine_->form;
  // Left out after an error box, because the tick broke off there and the fields may still show
  // the tick before.
  if (!errorShown && form.Edit3->text() != QString::number(CmosReadCount)) {
    Fail("the count field does not show the count");
  }
  if (!errorShown && form.PowerGroup->isEnabled()) {
    // A machine without a power state counts as off.
    const uint8_t state = machine_->pc.powerState().value_or(power::kStateOff);
    if (PowerState != state) {
      Fail("the power state read is " + std::to_string(PowerState) + ", the power manager's " +
           std::to_string(state));
    }
    // A state other than these three has no button of its own, and the check below is then
    // skipped.
    TRadioButton* checked = state == power::kStateOff   ? form.PowerOff
                            : state == power::kStateStd ? form.PowerStd
                            : state == power::kStateAdv ? form.PowerAdv
                                                        : nullptr;
    if (checked && !checked->isChecked()) Fail("the power state's button is not checked");
  }
}

// The tick that started a test wrote its date (and time) and read it back.
void ProgramRun::CheckStart() {
  if (!failure_.empty()) return;
  TForm1& form = *machine_->form;
  const ClockDate date = kRolloverTests[static_cast<size_t>(TestIndex)].date;
  // Pads to two digits, as the grid shows days and months: 7 becomes "07". The year is compared as
  // it is.
  auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
  const QString day = two(date.Day), month = two(date.Month), year = QString::number(date.Year);
  // The row reads the century at 32h: a machine that keeps it elsewhere shows
  // there whatever 32h holds, so only the year within the century is the test's.
  const bool centuryAt32h = CenturyByteOf(machine_->pc.traits().century) == rtc::kCentury;
  // If the test's year is 2000 and 32h holds 19, the row shows 1900; both leave 0 after division
  // by 100, so the year passes.
  const bool yearShown = centuryAt32h ? form.Grd1->Cells(3, 2) == year
                                      : form.Grd1->Cells(3, 2).toInt() % 100 == date.Year % 100;
  if (form.Grd1->Cells(1, 2) != day || form.Grd1->Cells(2, 2) != month || !yearShown) {
    Fail("the RTC row does not show the test date " + year.toStdString() + "-" +
         month.toStdString() + "-" + day.toStdString() + " after the start");
  }
  // DOS is held to the test date only if the program was told to change it and this DOS takes
  // dates.
  const bool dosTakes = ChangeDosAtStart && !config_.dosRefusesDates;
  if (dosTakes && (DosDate != date)) Fail("DOS does not show the test date after the start");
}

void ProgramRun::CheckClocksPutBack(const char* when) {
  if (!failure_.empty()) return;
  // First DOS against the true time, then the RTC against DOS, which ties the RTC to the true time
  // as well.
  CheckDosIsTrue(when);
  const seconds dos =
      duration_cast<seconds>(DosNow(machine_->pc, machine_->pc.traits().midnight) % kDay);
  const seconds rtc = RtcTimeOfDay(machine_->pc);
  // Both are whole seconds, so two clocks a moment apart can differ by one: 10.9 s counts as 10
  // and 11.0 s as 11.
  if (AcrossMidnight(rtc, dos) > 1s) {
    std::ostringstream out;
    // The date takes the first 11 characters with its space, so the next 8 are the time, such as
    // 23:59:50.
    out << "RTC time " << Hms(rtc).substr(11, 8) << " is not the DOS time "
        << Hms(dos).substr(11, 8) << " " << when;
    Fail(out.str());
  }
}

void ProgramRun::CheckDosIsTrue(const char* when) {
  if (!failure_.empty()) return;
  const nanoseconds dos = DosNow(machine_->pc, machine_->pc.traits().midnight);
  const nanoseconds truth = trueClock_->Now(machine_->pc);
  // A DOS that refuses every date cannot be told of a midnight; its date stays
  // behind from then on, whatever a program does. So does any DOS once the
  // true date is past 2099, the last date DOS takes.
  constexpr sys_days kPastDosDates = year{2100} / January / 1;
  const bool dateLost =
      (config_.dosRefusesDates && floor<days>(truth).count() != trueDayAtStart_) ||
      truth >= kPastDosDates.time_since_epoch();
  // With the date lost, the time of day is still checked: a DOS one day behind but one second off
  // on the clock face counts as one second off.
  const nanoseconds off = dateLost ? AcrossMidnight(dos, truth) : std::chrono::abs(dos - truth);
  // With an update flag that never clears, every BIOS clock call waits out its
  // whole bound. The accumulator's samples around a test's clock writes are
  // that much stale, and each test leaves DOS behind by a few such waits.
  const nanoseconds allowed =
      kDosTolerance + (config_.updateFlagStuck ? totals_.starts * kStuckLossPerTest : 0ns);
  // With 5000 polls to a wait, a start on a stuck flag allows 4 times 5 ms plus 55 ms, or 75 ms
  // more; after three starts that makes 225 ms on top of the usual tolerance.
  if (off > allowed) {
    Fail(std::string("DOS shows ") + Hms(dos) + ", the true time is " + Hms(truth) + " " + when);
  }
}

// Keeps the first failure, as later ones often follow from it. It does not stop anything by
// itself: the callers test for a failure and return.
void ProgramRun::Fail(const std::string& what) {
  if (failure_.empty()) failure_ = what;
}

void ProgramRun::Note(const std::string& what) {
  log_.push_back(what);
}

std::string ProgramRun::Clock() const {
  return Hms(trueClock_->Now(machine_->pc));
}

}  // namespace kronvel::model
