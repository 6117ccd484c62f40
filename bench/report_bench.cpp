// SPDX-License-Identifier: MIT
// kronvel-report's work, as the program does it: every test of one profile,
// each kind of test on its own (with the time per row), the whole report, and
// each format.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "report/formats/report_formats.h"
#include "report/runs/report_machines.h"
#include "report/runs/report_run.h"
#include "report/runs/rollover_runs.h"

namespace kronvel::report {
namespace {

// Time per row beside the time per run.
void CountRows(benchmark::State& state, size_t rows) {
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_ReportProfile(benchmark::State& state, const ReportMachine& machine) {
  size_t rows = 0;
  for (auto _ : state) {
    ProfileReport report = RunProfile(machine);
    rows = report.rows.size();
    benchmark::DoNotOptimize(report);
  }
  CountRows(state, rows);
}

using Kind = std::function<std::vector<ReportRow>(const ReportMachine&)>;

void BM_ReportKind(benchmark::State& state, const Kind& kind) {
  const ReportMachine machine = *FindReportMachine("at");
  size_t rows = 0;
  for (auto _ : state) {
    std::vector<ReportRow> done = kind(machine);
    rows = done.size();
    benchmark::DoNotOptimize(done);
  }
  CountRows(state, rows);
}

void BM_ReportAllProfiles(benchmark::State& state) {
  const std::vector<ReportMachine> machines = AllReportMachines();
  for (auto _ : state) {
    Report report = RunReport(machines);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_ReportAllProfiles)->Unit(benchmark::kMillisecond);

// Each format over the whole report, verdicts included: what the program adds
// to the runs.
using Formatter = std::function<std::string(const Report&, const ReportSettings&)>;

void BM_ReportFormat(benchmark::State& state, const Formatter& format) {
  static const Report report = RunReport(AllReportMachines());
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = format(report, ReportSettings{});
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// One benchmark per profile and per kind of test, named after them.
const bool kRegistered = [] {
  for (const ReportMachine& machine : AllReportMachines()) {
    benchmark::RegisterBenchmark(("BM_ReportProfile/" + machine.summary.name).c_str(),
                                 BM_ReportProfile, machine)
        ->Unit(benchmark::kMillisecond);
  }
  const std::pair<const char*, Formatter> formats[] = {
      {"text", [](const Report& report,
                  const ReportSettings& settings) { return TextReport(report, settings); }},
      {"json", JsonReport},
      {"html", HtmlReport}};
  for (const auto& [name, format] : formats) {
    benchmark::RegisterBenchmark((std::string("BM_ReportFormat/") + name).c_str(), BM_ReportFormat,
                                 format)
        ->Unit(benchmark::kMillisecond);
  }
  const std::pair<const char*, Kind> kinds[] = {
      {"power-on", [](const ReportMachine& machine) { return PowerOnRollovers(machine); }},
      {"power-off", PowerOffRollovers},
      {"retention", DatesKept},
      {"leap-day", LeapDays},
      {"midnight", [](const ReportMachine& machine) { return Midnights(machine); }},
      {"dos-program", DosPrograms}};
  for (const auto& [name, kind] : kinds) {
    benchmark::RegisterBenchmark((std::string("BM_ReportKind/") + name).c_str(), BM_ReportKind,
                                 kind)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace kronvel::report
