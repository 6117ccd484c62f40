// SPDX-License-Identifier: MIT
// The project's own DOS probes (dos/probes), run unchanged on the machine's
// CPU: what each program read of the clocks, judged as the other rows are.
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "clock/bcd.h"
#include "dos_probe_images.h"
#include "emulated/cpu/dos_program.h"
#include "emulated/emulated_pc.h"
#include "pc/time_source.h"
#include "report/runs/rollover_runs.h"

namespace kronvel::report {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// What the true calendar is at the end of a probe's run, which reads its
// clocks last: the machine's own date and time, or what the probe set at
// its start.
enum class ProbeTruth {
  kMachineDate,     // the clocks as the machine started
  kLeapDayViaDos,   // 2000-02-29 set through DOS, the time of day kept
  kBeforeMidnight,  // 1999-12-31 23:59:50 set through the BIOS and DOS
};

// The clocks a probe reads, by the names of its lines ("rtc-date").
struct ClocksRead {
  bool dos = false;
  bool rtc = false;
  bool bios = false;
};

struct Probe {
  std::string_view program;
  ClocksRead reads;
  ProbeTruth truth;
  TestAct act;
};

// The probes that read clocks the report can judge; DOSRULES.COM and
// TICKRATE.COM are checked against another emulator (tests/dosbox).
constexpr Probe kProbes[] = {
    {.program = "RTCPORTS.COM",
     .reads = {.rtc = true},
     .truth = ProbeTruth::kMachineDate,
     .act = TestAct::kReadsTheClocks},
    {.program = "BIOSRTC.COM",
     .reads = {.bios = true},
     .truth = ProbeTruth::kMachineDate,
     .act = TestAct::kReadsTheClocks},
    {.program = "DOSDATE.COM",
     .reads = {.dos = true},
     .truth = ProbeTruth::kMachineDate,
     .act = TestAct::kReadsTheClocks},
    {.program = "SETDATE.COM",
     .reads = {.dos = true, .rtc = true, .bios = true},
     .truth = ProbeTruth::kLeapDayViaDos,
     .act = TestAct::kSetsALeapDay},
    {.program = "MIDNIGHT.COM",
     .reads = {.dos = true, .rtc = true, .bios = true},
     .truth = ProbeTruth::kBeforeMidnight,
     .act = TestAct::kOnOverMidnight},
};

constexpr ClockDate kLeapDay{2000, 2, 29};
constexpr ClockDate kLastDay{1999, 12, 31};
constexpr ClockTime kBeforeMidnight{23, 59, 50, 0};

// Far more than any probe takes: the longest waits 12 s of machine time.
constexpr uint64_t kMaxInstructions = 200'000'000;
constexpr nanoseconds kMaxMachineTime = 60s;

// The probe's "key value" lines.
using ProbeLines = std::map<std::string, std::string, std::less<>>;

ProbeLines Lines(std::string_view output) {
  ProbeLines lines;
  while (!output.empty()) {
    std::string_view line = output.substr(0, output.find('\n'));
    output.remove_prefix(std::min(output.size(), line.size() + 1));
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    lines.emplace(std::string(line.substr(0, space)), std::string(line.substr(space + 1)));
  }
  return lines;
}

// Decimal digits of `text` from `at`, `count` of them; nothing when they are not.
std::optional<int> Decimal(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + count, value);
  if (error != std::errc{} || end != first + count) return std::nullopt;
  return value;
}

// Two hex digits at `at`, a register's byte as the probe printed it, read as
// the program's clock layer reads every RTC byte: as packed BCD.
std::optional<int> BcdByte(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  unsigned byte = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, first + 2, byte, 16);
  if (error != std::errc{} || end != first + 2) return std::nullopt;
  return BcdToBin(static_cast<uint8_t>(byte));
}

// "CCYY-MM-DD" and "HH:MM:SS" of BCD bytes (the RTC, the BIOS).
std::optional<ClockReading> BcdReading(std::string_view date, std::string_view time) {
  const auto century = BcdByte(date, 0), year = BcdByte(date, 2), month = BcdByte(date, 5),
             day = BcdByte(date, 8), hour = BcdByte(time, 0), minute = BcdByte(time, 3),
             second = BcdByte(time, 6);
  if (!century || !year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return ClockReading{.year = *century * 100 + *year,
                      .month = *month,
                      .day = *day,
                      .hour = *hour,
                      .minute = *minute,
                      .second = *second,
                      .hundredths = 0};
}

// "YYYY-MM-DD" and "HH:MM:SS.hh" in decimal (DOS).
std::optional<ClockReading> DosReading(std::string_view date, std::string_view time) {
  const auto year = Decimal(date, 0, 4), month = Decimal(date, 5, 2), day = Decimal(date, 8, 2),
             hour = Decimal(time, 0, 2), minute = Decimal(time, 3, 2), second = Decimal(time, 6, 2),
             hundredths = Decimal(time, 9, 2);
  if (!year || !month || !day || !hour || !minute || !second || !hundredths) return std::nullopt;
  return ClockReading{.year = *year,
                      .month = *month,
                      .day = *day,
                      .hour = *hour,
                      .minute = *minute,
                      .second = *second,
                      .hundredths = *hundredths};
}

// The reading of one clock the probe printed ("dos-date", "dos-time"), if it
// printed it.
std::optional<ClockReading> Reading(const ProbeLines& lines, std::string_view clock) {
  const auto date = lines.find(std::string(clock) + "-date");
  const auto time = lines.find(std::string(clock) + "-time");
  if (date == lines.end() || time == lines.end()) return std::nullopt;
  return clock == "dos" ? DosReading(date->second, time->second)
                        : BcdReading(date->second, time->second);
}

// Why a run did not end as a probe's should, in words.
std::string RunFailure(const Probe& probe, const DosRunResult& result) {
  std::string text = std::string(probe.program) + " ";
  switch (result.end) {
    case DosRunResult::End::kExited:
      return text + "exited with code " + std::to_string(result.exitCode);
    case DosRunResult::End::kUnsupportedCall:
      return text + "made a call this DOS does not offer: " + result.message;
    case DosRunResult::End::kInstructionBudget:
      return text + "ran out of its instruction budget";
    case DosRunResult::End::kTimeBudget:
      return text + "ran out of its machine time";
    case DosRunResult::End::kLoadError:
      return text + "did not load: " + result.message;
  }
  return text + "failed";
}

// A clock the program was to read, judged a fail: the program never said.
CheckResult ProgramFailed(Check check, const std::string& why) {
  return {.verdict = Verdict::kFail,
          .shown = {},
          .expected = {},
          .reason = std::string(CheckTitle(check)) + " not read: " + why,
          .reasonCode = "program-failed",
          .shownAt = {},
          .expectedAt = {},
          .toHundredths = false,
          .parts = {}};
}

std::span<const uint8_t> ImageOf(std::string_view program) {
  for (const dos_probes::DosProbeImage& image : dos_probes::DosProbeImages()) {
    if (image.name == program) return image.bytes;
  }
  return {};
}

ReportRow RunOne(const ReportMachine& machine, const Probe& probe) {
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  const nanoseconds started = pc.sincePowerOn();
  const DosRunResult result = RunDosProgram(pc, ImageOf(probe.program),
                                            DosRunOptions{.args = {},
                                                          .keys = {},
                                                          .maxInstructions = kMaxInstructions,
                                                          .maxMachineTime = kMaxMachineTime,
                                                          .trace = false,
                                                          .programName = std::string(probe.program),
                                                          .onOutput = {}});

  ReportRow row;
  row.kind = TestKind::kDosProgram;
  row.test = std::string(probe.program);
  row.act = probe.act;
  const TrueCalendar real(LocalInstant{*machine.config.start}, started);
  LocalInstant truth = real.Now(pc.sincePowerOn());
  // The machine's power-on, before the program: what its clocks started from,
  // for the probes that read them as they were or set them through DOS. Over
  // midnight the power-on is no part of the story.
  if (probe.truth != ProbeTruth::kBeforeMidnight) row.readings.startUp = pc.lastStartUp();
  switch (probe.truth) {
    case ProbeTruth::kMachineDate:
      break;
    case ProbeTruth::kLeapDayViaDos:
      // DOS keeps the time of day; the probe's run is the same day.
      truth = LocalInstant{local_days{year{kLeapDay.Year} / kLeapDay.Month / kLeapDay.Day}} +
              (truth - floor<days>(truth));
      row.readings.written = ClockReading::Of(kLeapDay, {});
      row.readings.writtenThroughDos = true;
      break;
    case ProbeTruth::kBeforeMidnight: {
      const TrueCalendar set(At(kLastDay, kBeforeMidnight), started);
      truth = set.Now(pc.sincePowerOn());
      // Through the BIOS first, as the window's test does.
      row.readings.written = ClockReading::Of(kLastDay, kBeforeMidnight);
      row.readings.dosBefore = row.readings.written;
      row.readings.midnights = 1;
      break;
    }
  }

  const ProbeLines lines = Lines(result.output);
  const bool ran = result.end == DosRunResult::End::kExited && result.exitCode == 0;
  const Judge judge(TestKind::kDosProgram, machine.traits);
  const std::optional<ClockReading> rtc = Reading(lines, "rtc");
  const std::tuple<Check, std::string_view, bool> clocks[] = {
      {Check::kDos, "dos", probe.reads.dos},
      {Check::kRtc, "rtc", probe.reads.rtc},
      {Check::kBios, "bios", probe.reads.bios}};
  for (const auto& [check, clock, read] : clocks) {
    if (!read) continue;  // does not apply
    if (!ran) {
      row[check] = ProgramFailed(check, RunFailure(probe, result));
      continue;
    }
    const std::optional<ClockReading> shown = Reading(lines, clock);
    if (!shown) {
      row[check] = ProgramFailed(check, std::string(probe.program) + " printed no date and time");
      continue;
    }
    row[check] = judge.Clock(check, *shown, truth, kToTheSecond,
                             check == Check::kRtc ? std::nullopt : rtc, &row.readings);
  }
  return row;
}

}  // namespace

int DosProgramCount() {
  return static_cast<int>(std::size(kProbes));
}

std::vector<ReportRow> DosPrograms(const ReportMachine& machine) {
  std::vector<ReportRow> rows;
  for (const Probe& probe : kProbes) rows.push_back(RunOne(machine, probe));
  return rows;
}

}  // namespace kronvel::report
