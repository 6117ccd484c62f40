// SPDX-License-Identifier: MIT
// What the emulated PC and the clock layer cost: catching up after a day of
// machine time, the clock reads of one display refresh on virtual and on real
// time, and the RTC's update-in-progress wait.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <variant>

#include "allocation_counter.h"
#include "clock/clock_readers.h"
#include "clock/rtc_access.h"
#include "clock/tick_timer.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"
#include "pc/time_source.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;

MachineConfig Start1999() {
  return std::get<MachineConfig>(ParseMachineConfig("start=1999-12-31T12:00:00"));
}

// A day passes, then a program looks: the RTC register read brings the chip's
// calendar up to date, the tick-count read the BIOS count and its report.
void BM_SkipADayOfMachineTime(benchmark::State& state) {
  VirtualTimeSource time;
  EmulatedPc pc{time, Start1999()};
  time.advance(500ms);
  const bench::AllocationsPerIteration allocations;
  for (auto _ : state) {
    time.advance(24h);
    pc.out(kRtcIndexPort, rtc::kSeconds);
    benchmark::DoNotOptimize(pc.in(kRtcDataPort));
    Regs r;
    r.setAh(bios::kReadTickCount);
    pc.intr(kBiosTimeVector, r);
    benchmark::DoNotOptimize(r);
  }
  allocations.Report(state);
}
BENCHMARK(BM_SkipADayOfMachineTime);

constexpr std::array<uint8_t, 8> kRefreshRegisters{rtc::kSeconds,    rtc::kMinutes, rtc::kHours,
                                                   rtc::kDayOfMonth, rtc::kMonth,   rtc::kYear,
                                                   rtc::kCentury,    rtc::kRegD};

// The clock part of one refresh: eight register reads, a bare data-port read,
// the DOS and BIOS dates and times, and the accumulator's sample.
void RefreshReads(Pc& pc, TTickTimer& ticks) {
  ticks.Read(pc, true);
  benchmark::DoNotOptimize(ReadRtcDataPort(pc));
  for (const uint8_t index : kRefreshRegisters) {
    benchmark::DoNotOptimize(ReadRtcRegister(pc, index));
  }
  ClockDate date;
  ClockTime time;
  GetDosDate(pc, date);
  GetDosTime(pc, time);
  benchmark::DoNotOptimize(date);
  benchmark::DoNotOptimize(time);
  GetBiosDate(pc, date);
  GetBiosTime(pc, time);
  benchmark::DoNotOptimize(date);
  benchmark::DoNotOptimize(time);
}

// Once a second of virtual time, mid-second as the display timer would be.
void BM_RefreshReadsVirtualTime(benchmark::State& state) {
  VirtualTimeSource time;
  EmulatedPc pc{time, Start1999()};
  TTickTimer ticks;
  time.advance(500ms);
  const bench::AllocationsPerIteration allocations;
  for (auto _ : state) {
    time.advance(1s);
    RefreshReads(pc, ticks);
  }
  allocations.Report(state);
}
BENCHMARK(BM_RefreshReadsVirtualTime);

// Back to back on the host's clock: every phase of the second, the update
// window included.
void BM_RefreshReadsRealTime(benchmark::State& state) {
  SteadyTimeSource time;
  EmulatedPc pc{time, Start1999()};
  TTickTimer ticks;
  const bench::AllocationsPerIteration allocations;
  for (auto _ : state) RefreshReads(pc, ticks);
  allocations.Report(state);
}
BENCHMARK(BM_RefreshReadsRealTime);

// One register read when register A shows no update in progress: a single poll.
void BM_UpdateWaitClear(benchmark::State& state) {
  VirtualTimeSource time;
  EmulatedPc pc{time, Start1999()};
  time.advance(500ms);  // mid-second, far from the next update
  for (auto _ : state) benchmark::DoNotOptimize(ReadRtcRegister(pc, rtc::kSeconds));
}
BENCHMARK(BM_UpdateWaitClear);

// One register read on a clock whose update flag never clears: the wait's
// whole bound of polls, then the read all the same.
void BM_UpdateWaitStuck(benchmark::State& state) {
  VirtualTimeSource time;
  EmulatedPc pc{time, Start1999()};
  pc.setUpdateFlagStuck(true);
  time.advance(500ms);
  for (auto _ : state) benchmark::DoNotOptimize(ReadRtcRegister(pc, rtc::kSeconds));
  state.counters["polls"] = kRtcUpdateWaitPolls;
}
BENCHMARK(BM_UpdateWaitStuck);

}  // namespace
}  // namespace kronvel
