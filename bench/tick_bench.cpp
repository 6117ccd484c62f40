// SPDX-License-Identifier: MIT
// One whole tick of the main window on the emulated PC, beside the reference
// that no clock work can go below: a bare handler writing the same 18 cells and
// the count into a plain QTableWidget and QLineEdit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <chrono>
#include <variant>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/time_source.h"
#include "ui/event_timer.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;

// Shows a window and lets the offscreen platform expose and paint it, so that
// its controls take their updates as on a screen.
void ShowAndSettle(QWidget& window) {
  window.show();
  QApplication::processEvents();
  QApplication::processEvents();
}

// The paint that follows a tick in the running program, outside the timing,
// so that each tick starts on caches the paint has used. Without it (ticks
// back to back, hot caches) the cells go to an ever older dirty region.
void PaintUntimed(benchmark::State& state) {
  if (state.range(1) == 0) return;
  state.PauseTiming();
  QApplication::processEvents();
  state.ResumeTiming();
}

// The main window with the power manager installed (its group enabled at the
// first paint), on virtual time: each iteration is one second and one tick.
void BM_WholeTick(benchmark::State& state) {
  const bool readBios = state.range(0) != 0;
  VirtualTimeSource time;
  EmulatedPc pc{time, std::get<MachineConfig>(ParseMachineConfig("start=1999-12-31T12:00:00"))};
  TForm1 form{pc, {}};
  form.Timer1->SetEnabled(false);  // the benchmark delivers every tick itself
  ShowAndSettle(form);
  form.ReadBios->setChecked(readBios);
  if (!form.PowerGroup->isEnabled()) state.SkipWithError("the power group is not enabled");
  time.advance(500ms);
  for (auto _ : state) {
    time.advance(1s);
    form.Timer1Timer();
    PaintUntimed(state);
  }
  state.counters["cmos_readings"] = CmosReadCount;
}
BENCHMARK(BM_WholeTick)->ArgNames({"read_bios", "after_paint"})->ArgsProduct({{0, 1}, {1, 0}});

// A window of two plain 4 by 4 tables and a line edit.
class BareWindow {
 public:
  static constexpr int kValueRows = 3;
  static constexpr int kValueCols = 3;

  BareWindow() {
    for (QTableWidget* grid : {&dates_, &times_}) {
      grid->setParent(&window_);
      for (int row = 1; row <= kValueRows; ++row) {
        for (int col = 1; col <= kValueCols; ++col) grid->setItem(row, col, new QTableWidgetItem);
      }
    }
    count_.setParent(&window_);
    ShowAndSettle(window_);
  }

  // The 18 cells and the count, for a clock that has run `second` seconds:
  // like the real display, most cells keep their text from one tick to the next.
  void Write(unsigned second, unsigned count) {
    const std::array<unsigned, kValueCols> date{31, 12, 1999};
    const std::array<unsigned, kValueCols> time{12 + second / 3600 % 12, second / 60 % 60,
                                                second % 60};
    for (int row = 1; row <= kValueRows; ++row) {
      for (int col = 1; col <= kValueCols; ++col) {
        const size_t i = static_cast<size_t>(col - 1);
        const int width = col == kValueCols ? 4 : 2;
        dates_.item(row, col)->setText(QString::number(date[i]).rightJustified(width, u'0'));
        times_.item(row, col)->setText(QString::number(time[i]).rightJustified(2, u'0'));
      }
    }
    count_.setText(QString::number(count));
  }

 private:
  QWidget window_;
  QTableWidget dates_{4, 4};
  QTableWidget times_{4, 4};
  QLineEdit count_;
};

// With Read Bios checked the BIOS's own register accesses move the clock's
// selected register, so the program's count of foreign readings goes up at
// every tick; the reference writes a count that changes just as often.
void BM_BareCellWrites(benchmark::State& state) {
  BareWindow window;
  const bool countChanges = state.range(0) != 0;
  unsigned second = 0;
  for (auto _ : state) {
    ++second;
    window.Write(second, countChanges ? second : 0);
    PaintUntimed(state);
  }
}
BENCHMARK(BM_BareCellWrites)
    ->ArgNames({"count_changes", "after_paint"})
    ->ArgsProduct({{0, 1}, {1, 0}});

}  // namespace
}  // namespace kronvel
