// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "pc/time_source.h"
#include "recording_help_engine.h"
#include "true_clock.h"
#include "ui/about_box.h"

namespace kronvel::model {

// The program on an emulated PC on virtual time.
struct Machine {
  Machine(const MachineConfig& config, QStringList arguments)
      : pc(time, config), form(pc, std::move(arguments)) {}
  // Powered on from the CMOS of a machine switched off `off` ago, as the
  // program starts from its file; `poweredOn` looks at the machine after its
  // start-up, before the program starts on it.
  Machine(const MachineConfig& config, QStringList arguments, const CmosState& saved,
          std::chrono::nanoseconds off, const std::function<void(EmulatedPc&)>& poweredOn)
      : pc(time, config, saved, off), form((poweredOn(pc), pc), std::move(arguments)) {}

  VirtualTimeSource time;
  EmulatedPc pc;
  testing::Form form;
};

// What the runs did, added up for the report.
struct RunTotals {
  int64_t sequences = 0;
  int64_t steps = 0;
  int64_t ticks = 0;
  int64_t starts = 0;
  int64_t restores = 0;
  int64_t closesDuringTest = 0;
  int64_t warnings = 0;
  int64_t errorBoxes = 0;
  int64_t ticksInModals = 0;
  int64_t trueMidnights = 0;
  int64_t faultedMachines = 0;
  int64_t powerCycles = 0;
  int64_t startUpsChecked = 0;

  RunTotals& operator+=(const RunTotals& other);
  std::string Summary() const;
};

// One seeded sequence: a machine set up at random (now and then with faults),
// the program started on it, random user actions and ticks on virtual time,
// the window closed at the end. Every step is followed by the checks of what
// must always hold; the first broken one ends the sequence.
class ProgramRun {
 public:
  explicit ProgramRun(uint64_t seed);
  ~ProgramRun();

  // False when a check failed; Failure() says which, Log() what led there.
  bool Run();
  const std::string& Failure() const { return failure_; }
  const std::vector<std::string>& Log() const { return log_; }
  const RunTotals& Totals() const { return totals_; }

 private:
  // Set-up.
  MachineConfig RandomMachine();
  QStringList RandomArguments();

  // Steps.
  void Step();
  void Tick(std::chrono::nanoseconds delay);
  void ClickSimulate();
  void ChooseItem(bool tests);
  void TypeInto(bool tests);
  void PaintByShowing();
  void Minimise();
  void RestoreWindow();
  void ClickPowerButton();
  void Close();
  // The user closes the window, switches the PC off for a while and on again,
  // and starts the program again.
  void PowerCycle();
  void StartProgram();
  std::chrono::nanoseconds RandomTimeOff(std::chrono::nanoseconds untilUpdate);
  // Inside a modal window: now and then the timer ticks meanwhile.
  void TicksWhileModal();

  // Checks.
  void CheckAlways();
  void CheckAfterTick(bool errorShown);
  void CheckStart();
  void CheckClocksPutBack(const char* when);
  void CheckDosIsTrue(const char* when);
  void Fail(const std::string& what);

  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  // The machine's kind, its critical dates and its power cycles come from a
  // stream of their own, so that a seed's user actions stay what they were.
  bool MachineChance(double p) { return std::bernoulli_distribution(p)(machineRng_); }
  int MachineUniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(machineRng_);
  }
  void Note(const std::string& what);
  std::string Clock() const;

  uint64_t seed_;
  std::mt19937_64 rng_;
  std::mt19937_64 machineRng_;
  MachineConfig config_;
  QStringList arguments_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<TrueClock> trueClock_;
  RecordingHelpEngine help_;
  std::unique_ptr<TAboutBox> about_;
  bool minimised_ = false;
  bool closed_ = false;
  int64_t trueDayAtStart_ = 0;
  std::string failure_;
  std::vector<std::string> log_;
  RunTotals totals_;
};

}  // namespace kronvel::model
