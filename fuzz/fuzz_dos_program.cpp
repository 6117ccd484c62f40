// SPDX-License-Identifier: MIT
// A DOS program is untrusted input: any bytes load as a .COM or an .EXE or
// are refused with a reason, and whatever they do as a program ends within
// the budgets, in one of the named ways, without reaching outside the
// machine's memory.
#include <chrono>
#include <cstdint>
#include <span>
#include <variant>

#include "emulated/cpu/dos_program.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/time_source.h"

#include "require.h"

using kronvel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kronvel;
  static const MachineConfig config =
      std::get<MachineConfig>(ParseMachineConfig("start=1999-12-31T23:59:50"));
  VirtualTimeSource time;
  EmulatedPc machine(time, config);
  DosRunOptions options;
  options.maxInstructions = 20'000;
  options.maxMachineTime = std::chrono::seconds{2};
  options.trace = size % 2 == 1;
  options.args = {"A"};
  const DosRunResult result = RunDosProgram(machine, std::span{data, size}, options);
  Require(result.instructions <= options.maxInstructions);
  Require(result.machineTime <= options.maxMachineTime + std::chrono::milliseconds{60});
  switch (result.end) {
    case DosRunResult::End::kExited:
      Require(result.exitCode >= 0 && result.exitCode <= 255);
      break;
    case DosRunResult::End::kUnsupportedCall:
      Require(result.exitCode == kExitUnsupportedCall && !result.message.empty());
      break;
    case DosRunResult::End::kInstructionBudget:
    case DosRunResult::End::kTimeBudget:
      Require(result.exitCode == kExitBudget && !result.message.empty());
      break;
    case DosRunResult::End::kLoadError:
      Require(result.exitCode == kExitLoadError && !result.message.empty());
      break;
  }
  return 0;
}
