#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

  friend bool operator==(const CheckResult&, const CheckResult&) = default;
};

// The four kinds of test, in the order of the report.
enum class TestKind { kPowerOn, kPowerOff, kRetention, kLeapDay };
inline constexpr std::array<TestKind, 4> kTestKinds{TestKind::kPowerOn, TestKind::kPowerOff,
                                                    TestKind::kRetention, TestKind::kLeapDay};

std::string_view TestKindTitle(TestKind kind);  // "power-on rollover", ...
std::string_view TestKindKey(TestKind kind);    // "power-on", "power-off", "retention", "leap-day"

struct ReportRow {
  TestKind kind = TestKind::kPowerOn;
  std::string test;  // "1999->2000" for a power-on rollover, else the date concerned
  // The window's options, for power-on rollovers only.
  std::optional<bool> changeDosDate;
  std::optional<bool> year2000Correction;
  std::array<CheckResult, kChecks.size()> checks;

  CheckResult& operator[](Check check) { return checks[static_cast<std::size_t>(check)]; }
  const CheckResult& operator[](Check check) const {
    return checks[static_cast<std::size_t>(check)];
  }
  bool Failed() const;
};

// A machine profile as the report names it: its traits as name and value.
struct ProfileSummary {
  std::string name;
  std::string description;
  std::vector<std::pair<std::string, std::string>> traits;
};

struct ProfileReport {
  ProfileSummary profile;
  std::vector<ReportRow> rows;
};

struct Report {
  std::string machineStart;  // the report's machines power on at this local date and time
  // The computer the tests ran on, as its firmware names it; empty for the
  // emulated PC's profiles.
  std::string machine;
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
