// SPDX-License-Identifier: MIT
#include "report/runs/window_session.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "ui/combo_box.h"
#include "ui/event_timer.h"
#include "ui/main_window.h"
#include "ui/string_grid.h"

namespace kronvel::report {
namespace {

// How long the window system may take to ask for the first paint.
constexpr int kPaintWaitMs = 5000;

// Columns of the grids.
constexpr int kFirstCol = 1;
constexpr int kSecondCol = 2;
constexpr int kThirdCol = 3;

// In Qt, setCurrentIndex does not emit `activated`, which is kept for the user's own choice, so it
// is emitted here by hand after the index is set.
void Choose(TComboBox* box, int item) {
  // What picking an item from the drop-down list does.
  box->setCurrentIndex(item);
  emit box->activated(item);
}

// A click toggles the box, so clicking one already in the wanted state would turn it the wrong
// way.
void SetChecked(QCheckBox* box, bool checked) {
  if (box->isChecked() != checked) box->click();
}

// toInt gives 0 for text that is no number, so an empty cell reads as 0.
int Number(const TStringGrid* grid, int col, GridRow row) {
  return grid->Cells(col, static_cast<int>(row)).toInt();
}

}  // namespace

WindowSession::WindowSession(const MachineConfig& config)
    : emulated_(std::make_unique<EmulatedPc>(time_, config)), pc_(*emulated_) {
  CreateWindow();
}

WindowSession::WindowSession(Pc& pc, const TimeSource& realTime) : pc_(pc), real_(&realTime) {
  CreateWindow();
}

WindowSession::WindowSession(Pc& pc, VirtualTimeSource& time) : pc_(pc), external_(&time) {
  CreateWindow();
}

// The process-wide state is reset before the form is built, so that the form never starts on what
// an earlier session left behind.
void WindowSession::CreateWindow() {
  ResetProgramState();
  form_ = std::make_unique<TForm1>(pc_, QStringList{});
  // Ticks come from Tick() only, on virtual time.
  form_->Timer1->SetEnabled(false);
}

WindowSession::~WindowSession() {
  form_->close();
  form_.reset();
}

// windowHandle() is used only after show(), which creates the native window. The wait handles
// events in slices of up to 10 ms until exposure or the deadline, and the last processEvents lets
// events queued by the exposure run.
bool WindowSession::ShowAndPaint() {
  form_->show();
  const QDeadlineTimer deadline(kPaintWaitMs);
  while (!form_->windowHandle()->isExposed() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
  return form_->windowHandle()->isExposed();
}

void WindowSession::ChooseTest(int item) {
  Choose(form_->ComboBox1, item);
}

void WindowSession::ChooseSecondsOut(int item) {
  Choose(form_->ComboBox2, item);
}

void WindowSession::SetChangeDosDate(bool checked) {
  SetChecked(form_->ChangeDos, checked);
}

void WindowSession::SetYear2000Correction(bool checked) {
  SetChecked(form_->AdjustCheck, checked);
}

void WindowSession::SetReadBios(bool checked) {
  SetChecked(form_->ReadBios, checked);
}

void WindowSession::Simulate() {
  form_->Simulate1->trigger();
}

void WindowSession::Restore() {
  form_->BRes->click();
}

void WindowSession::Tick(std::chrono::nanoseconds wait) {
  if (external_) {
    external_->advance(wait);
  } else if (!real_) {
    time_.advance(wait);
  } else {
    // Rounding up keeps a remainder below 1 ms from becoming a 0 ms timer: 1.2 ms left waits 2 ms.
    // The loop looks at the clock again because a timer may fire slightly early.
    const auto until = real_->now() + wait;
    while (real_->now() < until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - real_->now());
      QEventLoop loop;
      QTimer::singleShot(static_cast<int>(left.count()), Qt::PreciseTimer, &loop,
                         &QEventLoop::quit);
      loop.exec();
    }
  }
  // Timer1 is disabled, so this is the one tick of the call, given after the time has passed
  // whichever source supplied it.
  form_->Timer1->Deliver();
}

// The date grid runs day, month, year and the time grid hour, minute, second, so column 3 is the
// year in one and the seconds in the other. Hundredths stay 0.
ClockReading WindowSession::Shows(GridRow row) const {
  return {.year = Number(form_->Grd1, kThirdCol, row),
          .month = Number(form_->Grd1, kSecondCol, row),
          .day = Number(form_->Grd1, kFirstCol, row),
          .hour = Number(form_->Grd2, kFirstCol, row),
          .minute = Number(form_->Grd2, kSecondCol, row),
          .second = Number(form_->Grd2, kThirdCol, row)};
}

ClockReading WindowSession::DosAsRead() const {
  return ClockReading::Of(DosDate, DosTime);
}

}  // namespace kronvel::report
