// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emulated/start_up_record.h"
#include "report/verdicts/clock_reading.h"

namespace kronvel::report {

// What each row of the report judges: the three clocks, and for a power-on
// rollover whether Restore brought DOS and the RTC back to the real date and time.
enum class Check { kDos, kRtc, kBios, kRestore };
inline constexpr std::array<Check, 4> kChecks{Check::kDos, Check::kRtc, Check::kBios,
                                              Check::kRestore};

std::string_view CheckTitle(Check check);  // "DOS", "RTC", "BIOS", "Restore"
std::string_view CheckKey(Check check);    // "dos", "rtc", "bios", "restore"

enum class Verdict { kPass, kFail, kNotChecked };

std::string_view VerdictKey(Verdict verdict);  // "pass", "fail", "not-checked"

struct CheckResult {
  Verdict verdict = Verdict::kNotChecked;
  std::string shown;     // what the clock showed: "2000-01-01 00:00:10"
  std::string expected;  // what the true calendar says at that moment
  std::string reason;    // in words, for a fail or for a check that does not apply
  // The reason as a stable key for programs ("century-not-carried"); empty
  // where there is no reason.
  std::string reasonCode;
  // What was shown and expected, field by field, where a clock was read; to the
  // hundredth where the clock has them.
  std::optional<ClockReading> shownAt;
  std::optional<ClockReading> expectedAt;
  bool toHundredths = false;
  // The clocks a combined check judged, apart (Restore: kRestoreParts).
  std::vector<CheckResult> parts;

  friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

// The clocks Restore brings back, in the order of CheckResult::parts.
inline constexpr std::array<Check, 2> kRestoreParts{Check::kDos, Check::kRtc};

// A check that could not be judged (a date no DOS can hold), as opposed to one
// that does not apply to its row: the first has a reason.
inline bool Unjudged(const CheckResult& result) {
  return result.verdict == Verdict::kNotChecked && !result.reason.empty();
}

// The kinds of test, in the order of the report. A DOS program's row is what
// one of the project's DOS probes read, run on the machine's own CPU.
enum class TestKind { kPowerOn, kPowerOff, kRetention, kLeapDay, kMidnight, kDosProgram };
inline constexpr std::array<TestKind, 6> kTestKinds{TestKind::kPowerOn,   TestKind::kPowerOff,
                                                    TestKind::kRetention, TestKind::kLeapDay,
                                                    TestKind::kMidnight,  TestKind::kDosProgram};

std::string_view TestKindTitle(TestKind kind);  // "power-on rollover", ..., "DOS program"
// "power-on", "power-off", "retention", "leap-day", "midnight", "dos-program"
std::string_view TestKindKey(TestKind kind);

// What the row's test did and what the machine did with it, beside what the
// clocks showed: the facts its reasons are worked out from.
struct RowReadings {
  // The date and time the test set, and whether it set them through DOS
  // (otherwise through the BIOS).
  std::optional<ClockReading> written;
  bool writtenThroughDos = false;
  // The power-on the clocks were read after.
  std::optional<StartUpRecord> startUp;
  // Over midnights: how many passed, DOS's date before them, and the days
  // another program's INT 1Ah 00h reported before DOS could.
  std::optional<int> midnights;
  std::optional<ClockReading> dosBefore;
  int reportTaken = 0;
  // On a machine that keeps a CRC of its configuration at 32h-33h, where the
  // test left it damaged: the byte found at 32h, the CRC's high byte, the
  // machine's own century byte (37h), and the error the power-on after the
  // test reported (0 for none).
  struct ConfigCrcDamage {
    uint8_t at32h = 0;
    uint8_t crcHigh = 0;
    uint8_t century = 0;
    uint16_t postError = 0;

    friend bool operator==(const ConfigCrcDamage&, const ConfigCrcDamage&) = default;
  };
  std::optional<ConfigCrcDamage> configCrc;
};

// What a test of a kind puts the machine through, as the verdicts group it.
enum class TestAct {
  kOnOverMidnight,     // running while the date changes
  kOffOverMidnight,    // switched off while the date changes, judged after the boot
  kKeepsADate,         // a date set, a power cycle that crosses no midnight
  kSetsALeapDay,       // a 29 February set, or refused where it does not exist
  kRunsOverMidnights,  // on over midnights with nobody, or another program, asking DOS
  kReadsTheClocks,     // the clocks read as the machine started, nothing set
};
TestAct ActOf(TestKind kind);

struct ReportRow {
  TestKind kind = TestKind::kPowerOn;
  std::string test;  // "1999->2000" for a power-on rollover, else the date concerned
  // The window's options, for power-on rollovers only.
  std::optional<bool> changeDosDate;
  std::optional<bool> year2000Correction;
  // Read Bios: on in every power-on rollover but the one that shows what the
  // RTC does with no program reading the date through the BIOS.
  std::optional<bool> readBios;
  std::array<CheckResult, kChecks.size()> checks;
  RowReadings readings;
  // The test was not run on this machine (the host's power-off tests): no
  // check judged, its first check says why. Neither a pass nor a fail.
  bool notRun = false;
  // What the row's test put the machine through, where its kind does not
  // say (a DOS program's: each probe does something else).
  std::optional<TestAct> act;

  CheckResult& operator[](Check check) { return checks[static_cast<std::size_t>(check)]; }
  const CheckResult& operator[](Check check) const {
    return checks[static_cast<std::size_t>(check)];
  }
  bool Failed() const;
};

// What the row's test put the machine through: its own act, else its kind's.
inline TestAct ActOf(const ReportRow& row) {
  return row.act.value_or(ActOf(row.kind));
}

// A row's key within its profile, the same in every run: kind, test and
// options, as letters, digits and dashes ("power-on/1999-2000/dos-date-on/y2k-off").
std::string RowKey(const ReportRow& row);

// A machine profile as the report names it: its traits as name and value.
struct ProfileSummary {
  std::string name;
  std::string description;
  std::vector<std::pair<std::string, std::string>> traits;
};

struct ProfileReport {
  ProfileSummary profile;
  std::vector<ReportRow> rows;

  // The profile's name before the row's key: unique over a report.
  std::string RowId(const ReportRow& row) const { return profile.name + "/" + RowKey(row); }
};

struct Report {
  ClockReading machineStart;  // the report's machines power on at this local date and time
  // The computer the tests ran on, as its firmware names it; empty for the
  // emulated PC's profiles.
  std::string machine;
  // The computer's RTC scale as a key, "utc" or "local", and where it was
  // read ("/etc/adjtime says UTC"); empty for the emulated PC's profiles.
  std::string rtcScale;
  std::string rtcScaleFrom;
  std::vector<ProfileReport> profiles;

  bool AnyFail() const;
};

// Passes and fails of one check over a set of rows.
struct Tally {
  int pass = 0;
  int fail = 0;
  int notChecked = 0;

  Tally& operator+=(const Tally& other);
  friend bool operator==(const Tally&, const Tally&) = default;
};
using Tallies = std::array<Tally, kChecks.size()>;

Tallies CountVerdicts(const ProfileReport& profile);
Tallies CountVerdicts(const Report& report);

}  // namespace kronvel::report
