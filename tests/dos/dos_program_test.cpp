// SPDX-License-Identifier: MIT
// DOS programs on the emulated PC: their clock accesses reach the machine's
// own chip, BIOS and DOS, on the machine's time; the run ends as documented.
#include "emulated/cpu/dos_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "dos_test_machine.h"
#include "pc/rtc_registers.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
using testing::DosMachine;
using testing::TestProgram;
using End = DosRunResult::End;

constexpr std::string_view kBeforeMidnight = "start=1999-12-31T23:59:50";

std::string Settings(std::string_view profile) {
  return "profile=" + std::string(profile) + "," + std::string(kBeforeMidnight);
}

// MOV AH,4Ch; INT 21h: the end of a byte program, AL its exit code.
std::vector<uint8_t> ThenExit(std::vector<uint8_t> code) {
  code.insert(code.end(), {0xB4, 0x4C, 0xCD, 0x21});
  return code;
}

// The three clocks as clock_read.com prints them.
TEST(DosProgram, ReadsTheMachinesClocksAtPortsBiosAndDos) {
  struct Case {
    std::string_view profile;
    std::string_view settings;
    std::string_view output;
  };
  const Case cases[] = {
      {.profile = "at",
       .settings = kBeforeMidnight,
       .output =
           "RTC  1999-12-31 23:59:50\r\nBIOS 1999-12-31 23:59:50\r\nDOS  1999-12-31 23:59:50\r\n"},
      {.profile = "misreport",
       .settings = kBeforeMidnight,
       .output =
           "RTC  1999-12-31 23:59:50\r\nBIOS 1999-12-31 23:59:50\r\nDOS  1999-12-31 23:59:50\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    DosMachine machine("profile=" + std::string(c.profile) + "," + std::string(c.settings));
    const DosRunResult result = machine.Run(TestProgram("clock_read"));
    EXPECT_EQ(result.end, End::kExited) << result.message;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.output);
  }
}

// After the RTC passes midnight with the power on, the ports show 1900 on the
// AT; a BIOS that repairs when read shows 2000. DOS's time is the tick
// count's, a part of a second behind the chip's.
TEST(DosProgram, ReadsTheRolledOverClockAsEachBiosReportsIt) {
  struct Case {
    std::string_view profile;
    std::string_view output;
  };
  const Case cases[] = {
      {.profile = "at",
       .output =
           "RTC  1900-01-01 00:00:11\r\nBIOS 1900-01-01 00:00:11\r\nDOS  2000-01-01 00:00:10\r\n"},
      {.profile = "bios-repair",
       .output =
           "RTC  1900-01-01 00:00:11\r\nBIOS 2000-01-01 00:00:11\r\nDOS  2000-01-01 00:00:10\r\n"},
      {.profile = "misreport",
       .output =
           "RTC  1900-01-01 00:00:11\r\nBIOS 2000-01-01 00:00:11\r\nDOS  2000-01-01 00:00:10\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    DosMachine machine(Settings(c.profile));
    machine.pc.elapse(21s);
    const DosRunResult result = machine.Run(TestProgram("clock_read"));
    EXPECT_EQ(result.output, c.output);
  }
}

TEST(DosProgram, PortAccessesReachTheChip) {
  DosMachine machine(Settings("at"));
  // OUT 70h,32h; MOV AL,20h; OUT 71h,AL; MOV AL,0Ah; OUT 70h,AL; IN AL,71h
  const DosRunResult result = machine.Run(ThenExit(
      {0xB0, 0x32, 0xE6, 0x70, 0xB0, 0x20, 0xE6, 0x71, 0xB0, 0x0A, 0xE6, 0x70, 0xE4, 0x71}));
  EXPECT_EQ(result.exitCode, 0x26);  // register A: the 32768 Hz divider, 1024 Hz rate
  EXPECT_EQ(machine.pc.cmos(rtc::kCentury), 0x20);
  EXPECT_EQ(machine.pc.selectedRtcIndex(), rtc::kRegA);
}

// INT 21h 2Bh sets the date through DOS (and the RTC with it), with DOS's checks.
TEST(DosProgram, DosSetDateAnswersAndReachesTheRtc) {
  struct Case {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    int al;
    uint8_t centuryAfter;
  };
  for (const Case& c : {Case{2000, 1, 1, 0x00, 0x20}, Case{2000, 2, 30, 0xFF, 0x19}}) {
    SCOPED_TRACE(c.day);
    DosMachine machine(Settings("at"));
    // MOV AH,2Bh; MOV CX,year; MOV DX,month:day; INT 21h
    const DosRunResult result = machine.Run(
        ThenExit({0xB4, 0x2B, 0xB9, static_cast<uint8_t>(c.year & 0xFF),
                  static_cast<uint8_t>(c.year >> 8), 0xBA, c.day, c.month, 0xCD, 0x21}));
    EXPECT_EQ(result.exitCode, c.al);
    EXPECT_EQ(machine.pc.cmos(rtc::kCentury), c.centuryAfter);
  }
}

// Polling 40:6Ch and 40:70h for midnight: the count moves tick by tick, ten
// seconds of machine time pass, and DOS's date has moved on.
TEST(DosProgram, TheTickCountMovesForAProgramThatPollsIt) {
  for (const std::string_view profile : {"at", "y2k-ready"}) {
    SCOPED_TRACE(profile);
    DosMachine machine(Settings(profile));
    const DosRunResult result = machine.Run(TestProgram("midnight_wait"));
    EXPECT_EQ(result.end, End::kExited) << result.message;
    EXPECT_EQ(result.output, "2000-01-01\r\n");
    // The ticks of 10 s, at 1193182/65536 Hz, to the count's midnight: the
    // BIOS's day of 1800B0h ticks is a little shorter than 24 hours.
    EXPECT_EQ(result.exitCode, 181);
    EXPECT_GT(result.machineTime, 9900ms);
    EXPECT_LT(result.machineTime, 10s);
    EXPECT_GT(result.skippedInstructions, result.instructions);
  }
}

// The rounds of polls the machine moves past are the rounds the program
// would have run: the same output, exit code and machine time as when every
// poll runs, at the tick count and at the ports, on a slow and a fast machine.
TEST(DosProgram, MovingPastPollsChangesNothingTheProgramSees) {
  for (const std::string_view program : {"midnight_wait", "seconds_wait"}) {
    for (const std::string_view profile : {"at", "year-range"}) {
      SCOPED_TRACE(std::string(program) + " on " + std::string(profile));
      DosRunOptions everyPoll;
      everyPoll.movePastPolls = false;
      const std::string settings = "profile=" + std::string(profile) + ",start=1999-12-31T23:59:59";
      const DosRunResult fast = DosMachine(settings).Run(TestProgram(program));
      const DosRunResult slow = DosMachine(settings).Run(TestProgram(program), everyPoll);
      EXPECT_EQ(fast.end, End::kExited) << fast.message;
      EXPECT_EQ(fast.output, slow.output);
      EXPECT_EQ(fast.exitCode, slow.exitCode);
      EXPECT_EQ(fast.machineTime, slow.machineTime);
      EXPECT_EQ(fast.instructions + fast.skippedInstructions, slow.instructions);
      EXPECT_GT(fast.skippedInstructions, 10 * fast.instructions);
    }
  }
}

TEST(DosProgram, TimerTicksReachHooksOnIntOneCAndEight) {
  DosMachine machine(Settings("at"));
  const DosRunResult result = machine.Run(TestProgram("hook_tick"));
  EXPECT_EQ(result.end, End::kExited) << result.message;
  EXPECT_EQ(result.exitCode, 18);
  EXPECT_GE(result.machineTime, 18 * 54ms);
  EXPECT_LT(result.machineTime, 19 * 55ms);
}

// A run takes the machine's time at the profile's speed: the same loop takes
// the AT far longer than the late-1990s machine.
TEST(DosProgram, InstructionsTakeTheProfilesTime) {
  // MOV CX,10000; LOOP $
  const std::vector<uint8_t> loop = ThenExit({0xB9, 0x10, 0x27, 0xE2, 0xFE});
  DosMachine at(Settings("at"));
  DosMachine ready(Settings("y2k-ready"));
  const DosRunResult slow = at.Run(loop);
  const DosRunResult fast = ready.Run(loop);
  EXPECT_EQ(slow.instructions, fast.instructions);
  // 8 MHz at 5 clocks against 300 MHz at 1.
  EXPECT_EQ(slow.machineTime / fast.machineTime, 187);
  const DosRunResult again = DosMachine(Settings("at")).Run(loop);
  EXPECT_EQ(again.machineTime, slow.machineTime);
}

TEST(DosProgram, ACallOutsideTheSetEndsTheRunWithCodeThree) {
  struct Case {
    std::vector<uint8_t> code;
    std::string_view message;
  };
  const Case cases[] = {
      {.code = {0xB4, 0x02, 0xCD, 0x13}, .message = "unsupported call: INT 13h function AH=02h"},
      {.code = {0xB4, 0x3D, 0xCD, 0x21}, .message = "unsupported call: INT 21h function AH=3Dh"},
      {.code = {0xB4, 0x02, 0xCD, 0x10}, .message = "unsupported call: INT 10h function AH=02h"},
      {.code = {0x0F, 0x0B},
       .message = "the instruction at 0070:0100 raised INT 06h (invalid opcode)"},
      // Past the 15 bytes of the longest instruction.
      {.code = std::vector<uint8_t>(16, 0xF3),
       .message = "the instruction at 0070:0100 is longer than 15 bytes"},
      // Quotients the host's division cannot hold either.
      {.code = {0xB8, 0x00, 0x00, 0xBA, 0x00, 0x80, 0xB9, 0xFF, 0xFF, 0xF7, 0xF9},
       .message = "the instruction at 0070:0109 raised INT 00h (divide error)"},
      {.code = {0xD4, 0x00},
       .message = "the instruction at 0070:0100 raised INT 00h (divide error)"},
      {.code = {0x31, 0xC9, 0xF7, 0xF1},
       .message = "the instruction at 0070:0102 raised INT 00h (divide error)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DosMachine machine(Settings("at"));
    const DosRunResult result = machine.Run(ThenExit(c.code));
    EXPECT_EQ(result.end, End::kUnsupportedCall);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.message, c.message);
  }
}

TEST(DosProgram, ABudgetReachedEndsTheRunWithCodeFour) {
  DosMachine machine(Settings("at"));
  DosRunOptions few;
  few.maxInstructions = 1000;
  const DosRunResult loop = machine.Run({0xEB, 0xFE}, few);  // JMP $
  EXPECT_EQ(loop.end, End::kInstructionBudget);
  EXPECT_EQ(loop.exitCode, 4);
  EXPECT_EQ(loop.instructions, 1000u);

  // STI; HLT; JMP $-1: waits a tick at a time, until the machine's time is up.
  DosRunOptions second;
  second.maxMachineTime = 1s;
  const DosRunResult halts = machine.Run({0xFB, 0xF4, 0xEB, 0xFD}, second);
  EXPECT_EQ(halts.end, End::kTimeBudget);
  EXPECT_EQ(halts.exitCode, 4);
  EXPECT_GE(halts.machineTime, 1s);
  EXPECT_LT(halts.machineTime, 1s + 55ms);

  const DosRunResult dead = machine.Run({0xFA, 0xF4}, second);  // CLI; HLT
  EXPECT_EQ(dead.end, End::kTimeBudget);
  EXPECT_EQ(dead.message, "the program halted with interrupts disabled");

  // A poll of the tick count that the machine moves past still ends in time.
  // MOV AX,40h; MOV ES,AX; CMP BYTE [ES:70h],0; JE $-6
  const DosRunResult waits = machine.Run(
      {0xB8, 0x40, 0x00, 0x8E, 0xC0, 0x26, 0x80, 0x3E, 0x70, 0x00, 0x00, 0x74, 0xF8}, second);
  EXPECT_EQ(waits.end, End::kTimeBudget);
  EXPECT_LT(waits.machineTime, 1s + 55ms);
}

TEST(DosProgram, TheCommandTailAndTheVersionAreDosOnes) {
  for (const auto& [profile, version] : {std::pair{"at", 0x50}, std::pair{"early-at", 0x32}}) {
    SCOPED_TRACE(profile);
    DosMachine machine(Settings(profile));
    DosRunOptions options;
    options.args = {"one", "TWO"};
    const DosRunResult result = machine.Run(TestProgram("psp_tail"), options);
    EXPECT_EQ(result.output, " one TWO");
    EXPECT_EQ(result.exitCode, version);
  }
}

TEST(DosProgram, MemoryIsBoundedToTheRealModeSpace) {
  DosMachine machine(Settings("at"));
  const DosRunResult result = machine.Run(TestProgram("memory_bounds"));
  EXPECT_EQ(result.exitCode, 3);  // the HMA took its byte, the ROM did not
  DosRunOptions past;
  past.args = {"past"};
  const DosRunResult beyond = machine.Run(TestProgram("memory_bounds"), past);
  EXPECT_EQ(beyond.end, End::kUnsupportedCall);
  EXPECT_NE(beyond.message.find("general protection"), std::string::npos) << beyond.message;
}

// Input is at its end at once, unless keys were given.
TEST(DosProgram, InputReturnsAtOnceWithNothingOrTheGivenKeys) {
  // MOV AH,01h; INT 21h (read with echo)
  const std::vector<uint8_t> readKey = ThenExit({0xB4, 0x01, 0xCD, 0x21});
  DosMachine machine(Settings("at"));
  const DosRunResult none = machine.Run(readKey);
  EXPECT_EQ(none.exitCode, 0);
  DosRunOptions keyed;
  keyed.keys = "Y";
  const DosRunResult typed = machine.Run(readKey, keyed);
  EXPECT_EQ(typed.exitCode, 'Y');
  EXPECT_EQ(typed.output, "Y");
  // MOV AH,3Fh; XOR BX,BX; MOV CX,10; MOV DX,200h; INT 21h: AX bytes read
  const DosRunResult file = machine.Run(
      ThenExit({0xB4, 0x3F, 0x31, 0xDB, 0xB9, 0x0A, 0x00, 0xBA, 0x00, 0x02, 0xCD, 0x21}));
  EXPECT_EQ(file.exitCode, 0);
}

TEST(DosProgram, TheTraceNamesEveryClockAccess) {
  DosMachine machine(Settings("at"));
  DosRunOptions traced;
  traced.trace = true;
  const DosRunResult result = machine.Run(TestProgram("clock_read"), traced);
  for (const std::string_view row :
       {"out 70h                0Ah", "in 71h          0Ah    26h", "INT 1Ah AH=04h",
        "out AX=0424 BX=0000 CX=1999 DX=1231 CF=0", "INT 21h AH=2Ch"}) {
    EXPECT_NE(result.trace.find(row), std::string::npos) << row << "\n" << result.trace;
  }
  EXPECT_TRUE(machine.Run(TestProgram("clock_read")).trace.empty());
}

}  // namespace
}  // namespace kronvel
