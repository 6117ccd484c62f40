// SPDX-License-Identifier: MIT
// A tick on the host machine, inside the virtual PC that scripts/vm-test
// boots: the clock layer's part on the real chip and driver (each port access
// and driver read a system call), and the whole tick of the main window,
// beside the emulated machine's whole tick in the same run (tick_bench.cpp).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QStyleFactory>
#include <array>
#include <cstdio>
#include <memory>
#include <variant>

#include "clock/clock_readers.h"
#include "clock/rtc_access.h"
#include "clock/tick_timer.h"
#include "host/host_pc.h"
#include "host/linux_devices.h"
#include "inside_vm.h"
#include "pc/rtc_registers.h"
#include "ui/event_timer.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

constexpr std::array<uint8_t, 8> kRefreshRegisters{rtc::kSeconds,    rtc::kMinutes, rtc::kHours,
                                                   rtc::kDayOfMonth, rtc::kMonth,   rtc::kYear,
                                                   rtc::kCentury,    rtc::kRegD};

std::unique_ptr<HostPc> OpenHost(benchmark::State& state) {
  auto opened = OpenLinuxDevices(false);
  if (const auto* refused = std::get_if<HostRefused>(&opened)) {
    state.SkipWithError(refused->message.c_str());
    return nullptr;
  }
  return std::make_unique<HostPc>(std::move(std::get<std::unique_ptr<HostDevices>>(opened)), false);
}

// The clock part of one refresh, as on the emulated machine: the
// accumulator's sample, a bare data-port read, eight register reads (each
// with its update wait), the DOS and BIOS dates and times.
void BM_HostRefreshReads(benchmark::State& state) {
  auto host = OpenHost(state);
  if (!host) return;
  TTickTimer ticks;
  for (auto _ : state) {
    ticks.Read(*host, true);
    benchmark::DoNotOptimize(ReadRtcDataPort(*host));
    for (const uint8_t index : kRefreshRegisters) {
      benchmark::DoNotOptimize(ReadRtcRegister(*host, index));
    }
    ClockDate date;
    ClockTime time;
    GetDosDate(*host, date);
    GetDosTime(*host, time);
    GetBiosDate(*host, date);
    GetBiosTime(*host, time);
    benchmark::DoNotOptimize(date);
    benchmark::DoNotOptimize(time);
  }
}
BENCHMARK(BM_HostRefreshReads);

// The main window's whole tick on the host, back to back, without and with
// Read Bios.
void BM_HostWholeTick(benchmark::State& state) {
  auto host = OpenHost(state);
  if (!host) return;
  TForm1 form{*host, {}};
  form.Timer1->SetEnabled(false);
  form.show();
  QApplication::processEvents();
  form.ReadBios->setChecked(state.range(0) != 0);
  for (auto _ : state) form.Timer1Timer();
}
BENCHMARK(BM_HostWholeTick)->ArgName("read_bios")->Arg(0)->Arg(1);

void KeepOnlyFatalMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace
}  // namespace kronvel

int main(int argc, char** argv) {
  if (!kronvel::testing::InsideTestVm()) {
    std::fprintf(stderr, "%s: runs only inside the virtual PC of scripts/vm-test --bench\n",
                 argv[0]);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(kronvel::KeepOnlyFatalMessages);
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
