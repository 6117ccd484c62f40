// What the emulated PC costs: catching up after a day of machine time, and the
// clock reads of one display refresh, on virtual and on real time.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <variant>

#include "clock/clock_readers.h"
#include "clock/rtc_access.h"
#include "clock/tick_timer.h"
#include "platform/emulated_pc.h"
#include "platform/machine_config.h"
#include "platform/rtc_registers.h"
#include "platform/services.h"
#include "platform/time_source.h"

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
  for (auto _ : state) {
    time.advance(24h);
    pc.out(kRtcIndexPort, rtc::kSeconds);
    benchmark::DoNotOptimize(pc.in(kRtcDataPort));
    Regs r;
    r.setAh(bios::kReadTickCount);
    pc.intr(kBiosTimeVector, r);
    benchmark::DoNotOptimize(r);
  }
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
  for (auto _ : state) {
    time.advance(1s);
    RefreshReads(pc, ticks);
  }
}
BENCHMARK(BM_RefreshReadsVirtualTime);

// Back to back on the host's clock: every phase of the second, the update
// window included.
void BM_RefreshReadsRealTime(benchmark::State& state) {
  SteadyTimeSource time;
  EmulatedPc pc{time, Start1999()};
  TTickTimer ticks;
  for (auto _ : state) RefreshReads(pc, ticks);
}
BENCHMARK(BM_RefreshReadsRealTime);

}  // namespace
}  // namespace kronvel
