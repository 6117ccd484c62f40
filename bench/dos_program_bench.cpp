// SPDX-License-Identifier: MIT
// What a DOS program costs on the emulated PC: instructions run one by one,
// and probes that poll the clock for 10 s of machine time (the tick count in
// the BIOS data area, and the RTC's seconds at its ports), on the classic AT
// and on the fastest profile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "emulated/cpu/dos_program.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "emulated/machine_profiles.h"
#include "pc/time_source.h"

namespace kronvel {
namespace {

MachineConfig Before(std::string_view profile) {
  auto config = std::get<MachineConfig>(ParseMachineConfig("start=1999-12-31T23:59:50"));
  config.profile = FindMachineProfile(profile);
  return config;
}

// MOV DX,100; l: MOV CX,0; LOOP $; DEC DX; JNZ l; MOV AX,4C00h; INT 21h:
// about 6.6 million instructions with no clock access.
const std::vector<uint8_t> kBusyLoop = {0xBA, 0x64, 0x00, 0xB9, 0x00, 0x00, 0xE2, 0xFE, 0x4A,
                                        0x75, 0xF8, 0xB8, 0x00, 0x4C, 0xCD, 0x21};

// Polls 40:70h until the midnight the machine reaches 10 s after its start.
// MOV AX,40h; MOV ES,AX; l: CMP BYTE [ES:70h],0; JE l; MOV AX,4C00h; INT 21h
const std::vector<uint8_t> kTickPoll = {0xB8, 0x40, 0x00, 0x8E, 0xC0, 0x26, 0x80, 0x3E, 0x70,
                                        0x00, 0x00, 0x74, 0xF8, 0xB8, 0x00, 0x4C, 0xCD, 0x21};

// Reads the RTC's seconds at the ports (waiting out update-in-progress) until
// they have changed ten times.
//   MOV BL,10; CALL read; MOV BH,AL
// w: CALL read; CMP AL,BH; JE w; MOV BH,AL; DEC BL; JNZ w; MOV AX,4C00h; INT 21h
// read: MOV AL,0Ah; OUT 70h,AL; IN AL,71h; TEST AL,80h; JNZ read;
//       XOR AL,AL; OUT 70h,AL; IN AL,71h; RET
const std::vector<uint8_t> kPortPoll = {
    0xB3, 0x0A, 0xE8, 0x14, 0x00, 0x88, 0xC7, 0xE8, 0x0F, 0x00, 0x38, 0xF8, 0x74, 0xF9,
    0x88, 0xC7, 0xFE, 0xCB, 0x75, 0xF3, 0xB8, 0x00, 0x4C, 0xCD, 0x21, 0xB0, 0x0A, 0xE6,
    0x70, 0xE4, 0x71, 0xA8, 0x80, 0x75, 0xF6, 0x30, 0xC0, 0xE6, 0x70, 0xE4, 0x71, 0xC3};

void Run(benchmark::State& state, std::string_view profile, const std::vector<uint8_t>& program) {
  uint64_t instructions = 0;
  std::chrono::nanoseconds machine{0};
  for (auto _ : state) {
    VirtualTimeSource time;
    EmulatedPc pc{time, Before(profile)};
    const DosRunResult result = RunDosProgram(pc, program, {});
    if (result.end != DosRunResult::End::kExited) state.SkipWithError(result.message.c_str());
    instructions += result.instructions;
    machine = result.machineTime;
  }
  state.counters["instructions_per_s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
  state.counters["machine_s"] = std::chrono::duration<double>(machine).count();
}

void BM_DosInstructions(benchmark::State& state) { Run(state, "at", kBusyLoop); }
BENCHMARK(BM_DosInstructions)->Unit(benchmark::kMillisecond);

void BM_DosTickPollTenSeconds(benchmark::State& state, std::string_view profile) {
  Run(state, profile, kTickPoll);
}
BENCHMARK_CAPTURE(BM_DosTickPollTenSeconds, at, "at")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DosTickPollTenSeconds, y2k_ready, "y2k-ready")->Unit(benchmark::kMillisecond);

void BM_DosPortPollTenSeconds(benchmark::State& state, std::string_view profile) {
  Run(state, profile, kPortPoll);
}
BENCHMARK_CAPTURE(BM_DosPortPollTenSeconds, at, "at")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DosPortPollTenSeconds, y2k_ready, "y2k-ready")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kronvel
