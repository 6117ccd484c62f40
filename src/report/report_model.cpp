// SPDX-License-Identifier: MIT
#include "report/report_model.h"

#include <algorithm>
#include <cctype>

namespace kronvel::report {

std::string_view CheckTitle(Check check) {
  switch (check) {
    case Check::kDos:
      return "DOS";
    case Check::kRtc:
      return "RTC";
    case Check::kBios:
      return "BIOS";
    case Check::kRestore:
      return "Restore";
  }
  return {};
}

// These keys are written into the JSON report, so changing one changes the format for the programs
// that read it.
std::string_view CheckKey(Check check) {
  switch (check) {
    case Check::kDos:
      return "dos";
    case Check::kRtc:
      return "rtc";
    case Check::kBios:
      return "bios";
    case Check::kRestore:
      return "restore";
  }
  // Reached only by a value outside the enum. With no default above, a compiler can warn when a
  // new check has no key.
  return {};
}

std::string_view VerdictKey(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "pass";
    case Verdict::kFail:
      return "fail";
    case Verdict::kNotChecked:
      return "not-checked";
  }
  return {};
}

std::string_view TestKindTitle(TestKind kind) {
  switch (kind) {
    case TestKind::kPowerOn:
      return "power-on rollover";
    case TestKind::kPowerOff:
      return "power-off rollover";
    case TestKind::kRetention:
      return "date kept";
    case TestKind::kLeapDay:
      return "leap day";
    case TestKind::kMidnight:
      return "midnight";
    case TestKind::kDosProgram:
      return "DOS program";
  }
  return {};
}

// The key is the "kind" of a JSON row and the first part of RowKey, so a change here also changes
// the row keys.
std::string_view TestKindKey(TestKind kind) {
  switch (kind) {
    case TestKind::kPowerOn:
      return "power-on";
    case TestKind::kPowerOff:
      return "power-off";
    case TestKind::kRetention:
      return "retention";
    case TestKind::kLeapDay:
      return "leap-day";
    case TestKind::kMidnight:
      return "midnight";
    case TestKind::kDosProgram:
      return "dos-program";
  }
  return {};
}

TestAct ActOf(TestKind kind) {
  switch (kind) {
    case TestKind::kPowerOn:
      return TestAct::kOnOverMidnight;
    case TestKind::kPowerOff:
      return TestAct::kOffOverMidnight;
    case TestKind::kRetention:
      return TestAct::kKeepsADate;
    case TestKind::kLeapDay:
      return TestAct::kSetsALeapDay;
    case TestKind::kMidnight:
      return TestAct::kRunsOverMidnights;
    case TestKind::kDosProgram:
      // Falls to the return below. ActOf for a row asks the row's own act first, so that fallback
      // counts only for a DOS program's row that has none.
      break;  // each row says
  }
  return TestAct::kKeepsADate;
}

// A check that was not judged is no fail, so a row with nothing judged has not failed.
bool ReportRow::Failed() const {
  return std::ranges::any_of(checks,
                             [](const CheckResult& c) { return c.verdict == Verdict::kFail; });
}

namespace {

// "2000 Leap Year" as "2000-leap-year", "1999->2000" as "1999-2000".
std::string Slug(std::string_view text) {
  // A run of other characters becomes one dash, and none is put at the start. In "1999->2000" the
  // '-' adds a dash and the '>' finds it already there.
  std::string slug;
  for (char c : text) {
    // isalnum and tolower are undefined for negative values, which a plain char can have; hence
    // the casts.
    const bool keep = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (keep) {
      slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug;
}

// No value adds nothing to the key, so a row without the option differs from one where it was off,
// which gets "/y2k-off".
std::string OnOffKey(std::string_view name, const std::optional<bool>& option) {
  if (!option) return {};
  return "/" + std::string(name) + (*option ? "-on" : "-off");
}

}  // namespace

// A leap day row for "2000-02-29" without options gives "leap-day/2000-02-29". The options come in
// a fixed order, so equal rows get equal keys.
std::string RowKey(const ReportRow& row) {
  return std::string(TestKindKey(row.kind)) + "/" + Slug(row.test) +
         OnOffKey("dos-date", row.changeDosDate) + OnOffKey("y2k", row.year2000Correction);
}

bool Report::AnyFail() const {
  return std::ranges::any_of(profiles, [](const ProfileReport& p) {
    return std::ranges::any_of(p.rows, &ReportRow::Failed);
  });
}

Tally& Tally::operator+=(const Tally& other) {
  pass += other.pass;
  fail += other.fail;
  notChecked += other.notChecked;
  return *this;
}

// Each row adds one to exactly one count of each check, so a check's pass, fail and notChecked add
// up to the number of rows.
Tallies CountVerdicts(const ProfileReport& profile) {
  Tallies tallies{};
  for (const ReportRow& row : profile.rows) {
    for (std::size_t i = 0; i < kChecks.size(); ++i) {
      switch (row.checks[i].verdict) {
        case Verdict::kPass:
          ++tallies[i].pass;
          break;
        case Verdict::kFail:
          ++tallies[i].fail;
          break;
        case Verdict::kNotChecked:
          ++tallies[i].notChecked;
          break;
      }
    }
  }
  return tallies;
}

// Adds up the profiles check by check: 2 DOS fails in one profile and 3 in another give 5.
Tallies CountVerdicts(const Report& report) {
  Tallies total{};
  for (const ProfileReport& profile : report.profiles) {
    const Tallies tallies = CountVerdicts(profile);
    for (std::size_t i = 0; i < total.size(); ++i) total[i] += tallies[i];
  }
  return total;
}

}  // namespace kronvel::report
