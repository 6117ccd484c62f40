// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulated/emulated_pc.h"

namespace kronvel {

// A real-mode DOS program run on the emulated PC: an x86 CPU with a small DOS
// and BIOS around the machine's own clock hardware and services. Ports 70h/71h
// are the machine's RTC, INT 1Ah its BIOS, INT 21h 2Ah-2Dh its DOS clock, INT
// 2Fh its power manager, and the BIOS data area's tick count (40:6Ch) and
// midnight byte (40:70h) its tick counter's, read when the program reads them.
// The rest of DOS is a console with no files (docs/dos-programs.md names every
// call); a call outside it ends the run.
//
// Time: every instruction moves the machine's time on by the machine's
// processor speed (traits().cpuHz and cpuClocksPerInstruction), through
// EmulatedPc::elapse, ahead of the machine's time source. Build the machine on
// a VirtualTimeSource that stands still and the run takes no real time at all,
// and the same program on the same machine gives the same output every time.
// The timer's tick (INT 08h, and 1Ch from it) comes from that time; a program
// that hooks neither is not interrupted (the tick count is the machine's
// anyway). A loop that polls a clock (40:6Ch, 40:70h, INT 1Ah 00h, INT 21h
// 2Ah/2Ch, an RTC register at the data port) with nothing else changing is not
// run poll by poll: the machine moves on to the round that first sees the
// clock change, with the time those polls would have taken, so waiting for
// midnight or for the next second costs no host time.
//
// The program is untrusted: it sees 1 MiB and the HMA, reaches no host file,
// and runs within a budget of instructions and of machine time.

inline constexpr uint64_t kDefaultMaxInstructions = 1'000'000'000;
inline constexpr std::chrono::nanoseconds kDefaultMaxMachineTime = std::chrono::hours{1};

struct DosRunOptions {
  std::vector<std::string> args;  // the command tail: each after a space
  std::string keys;               // what the keyboard gives, in order; then it has no key
  uint64_t maxInstructions = kDefaultMaxInstructions;  // run one by one
  std::chrono::nanoseconds maxMachineTime = kDefaultMaxMachineTime;
  bool trace = false;  // fill DosRunResult::trace
  // Moves past rounds of identical polls (see above); off, every poll runs,
  // which gives the same result, slowly: for checking that it does.
  bool movePastPolls = true;
  // The name DOS gives the program (its environment's path): the file's name.
  std::string programName = "PROGRAM.COM";
  // Where the console's output goes as the program writes it; unset: into
  // DosRunResult::output. Either way at most 16 MiB.
  std::function<void(std::string_view)> onOutput;
};

struct DosRunResult {
  enum class End {
    kExited,             // INT 21h 4Ch or 00h, INT 20h: exitCode is the program's
    kUnsupportedCall,    // a call or instruction outside the set: exitCode 3
    kInstructionBudget,  // maxInstructions reached: exitCode 4
    kTimeBudget,         // maxMachineTime reached: exitCode 4
    kLoadError,          // the image is not a program DOS loads: exitCode 2
  };
  End end = End::kLoadError;
  int exitCode = 0;
  std::string output;                // what the program wrote to the console, bytes as written
  std::string trace;                 // the clock accesses as a table, when asked for
  std::string message;               // one line saying why the run ended, unless it exited
  uint64_t instructions = 0;         // run one by one
  uint64_t skippedInstructions = 0;  // the polls the machine moved past
  std::chrono::nanoseconds machineTime{0};  // that the run took
};

inline constexpr int kExitUnsupportedCall = 3;
inline constexpr int kExitBudget = 4;
inline constexpr int kExitLoadError = 2;

// Loads the image (.COM, or MZ .EXE by its signature) and runs it to its end.
DosRunResult RunDosProgram(EmulatedPc& machine, std::span<const uint8_t> image,
                           const DosRunOptions& options);

}  // namespace kronvel
