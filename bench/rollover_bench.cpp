// SPDX-License-Identifier: MIT
// The two rare steps of a tick: the start of a rollover test (the DOS date and
// time saved, the test date and time written, the accumulator re-based) and its
// restore (the real date and time put back from the accumulated ticks).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <chrono>
#include <variant>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/time_source.h"
#include "ui/event_timer.h"
#include "ui/main_window.h"
#include "ui/rollover_simulation.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;

// The main window after its first paint (which loads the test dates and sets
// the selectors), with Change DOS Date checked so that both paths are written.
class RolloverBench {
 public:
  RolloverBench()
      : pc_(time_, std::get<MachineConfig>(ParseMachineConfig("start=1999-12-31T12:00:00"))),
        form_(pc_, {}) {
    form_.Timer1->SetEnabled(false);
    form_.show();
    QApplication::processEvents();
    QApplication::processEvents();
    form_.ChangeDos->setChecked(true);
    time_.advance(500ms);
  }

  void Start() {
    form_.Simulate1Click();
    StartSimulation();
  }
  void Restore() {
    form_.Restore1Click();
    EndSimulation();
  }
  void Second() { time_.advance(1s); }

 private:
  VirtualTimeSource time_;
  EmulatedPc pc_;
  TForm1 form_;
};

void BM_RolloverStart(benchmark::State& state) {
  RolloverBench bench;
  for (auto _ : state) {
    bench.Second();
    bench.Start();
    state.PauseTiming();
    bench.Restore();
    state.ResumeTiming();
  }
  if (SimActive) state.SkipWithError("the test is still active");
}
BENCHMARK(BM_RolloverStart);

void BM_RolloverRestore(benchmark::State& state) {
  RolloverBench bench;
  for (auto _ : state) {
    state.PauseTiming();
    bench.Start();
    bench.Second();
    state.ResumeTiming();
    bench.Restore();
  }
  if (SimActive) state.SkipWithError("the test is still active");
}
BENCHMARK(BM_RolloverRestore);

}  // namespace
}  // namespace kronvel
