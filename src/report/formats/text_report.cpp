// SPDX-License-Identifier: MIT
// The report as an aligned text table and its summary.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "report/formats/report_formats.h"
#include "report/formats/text_table.h"
#include "report/verdicts/profile_verdict.h"

namespace kronvel::report {
namespace {

// A failing row's reasons stand indented under it.
constexpr std::size_t kReasonIndent = 4;

std::string_view VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "pass";
    case Verdict::kFail:
      return "FAIL";
    case Verdict::kNotChecked:
      return "n/a";
  }
  return {};
}

// A check that does not apply to the row shows as "-".
std::string ClockCell(const CheckResult& result) {
  if (result.shown.empty()) {
    return result.verdict == Verdict::kNotChecked ? "-" : std::string(VerdictWord(result.verdict));
  }
  return std::string(VerdictWord(result.verdict)) + " " + result.shown;
}

std::string VerdictCell(const CheckResult& result) {
  return result.verdict == Verdict::kNotChecked ? "-" : std::string(VerdictWord(result.verdict));
}

std::string OnOff(const std::optional<bool>& option) {
  if (!option) return "";
  return *option ? "on" : "off";
}

// Each profile's verdicts under its name, the questions lined up.
std::string Verdicts(const Report& report) {
  std::string text;
  for (const ProfileReport& profile : report.profiles) {
    text += profile.profile.name + ": " + profile.profile.description + "\n";
    const std::vector<TopicVerdict> verdicts = VerdictsOf(profile);
    std::size_t width = 0;
    for (const TopicVerdict& verdict : verdicts) width = std::max(width, verdict.title.size());
    for (const TopicVerdict& verdict : verdicts) {
      std::string line = verdict.title + ":";
      line.append(width + 2 - verdict.title.size(), ' ');
      line += VerdictText(verdict);
      text += Wrapped(line, 2, width + 5, kTextWidth);
    }
  }
  return text + "\n";
}

// The checks that were not made count only where a clock was left unjudged:
// Restore belongs to the power-on rollovers alone.
std::string TallyCell(Check check, const Tally& tally) {
  char text[64];
  std::snprintf(text, sizeof text, "%d pass, %d fail", tally.pass, tally.fail);
  std::string cell = text;
  if (check != Check::kRestore && tally.notChecked > 0) {
    cell += ", " + std::to_string(tally.notChecked) + " n/a";
  }
  return cell;
}

std::vector<std::string> TallyRow(const std::string& name, const Tallies& tallies) {
  std::vector<std::string> row{name};
  for (Check check : kChecks) row.push_back(TallyCell(check, tallies[static_cast<size_t>(check)]));
  return row;
}

}  // namespace

std::string TextReport(const Report& report, const ReportSettings& settings) {
  std::vector<std::vector<std::string>> table{
      {"profile", "kind", "test", "DOS date", "Y2K", "DOS", "RTC", "BIOS", "Restore"}};
  // The reasons under the table's line they belong to.
  std::map<std::size_t, std::vector<std::string>> reasons;
  int rows = 0;
  int failed = 0;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) {
      ++rows;
      failed += row.Failed();
      if (settings.failuresOnly && !row.Failed()) continue;
      reasons[table.size()] = ReasonLines(row);
      table.push_back({profile.profile.name, std::string(TestKindKey(row.kind)), row.test,
                       OnOff(row.changeDosDate), OnOff(row.year2000Correction),
                       ClockCell(row[Check::kDos]), ClockCell(row[Check::kRtc]),
                       ClockCell(row[Check::kBios]), VerdictCell(row[Check::kRestore])});
    }
  }
  std::string lines;
  {
    std::istringstream aligned(AlignedTable(table));
    std::size_t index = 0;
    for (std::string line; std::getline(aligned, line); ++index) {
      lines += line + '\n';
      for (const std::string& reason : reasons[index]) {
        lines += Wrapped(reason, kReasonIndent, kReasonIndent + 2, kTextWidth);
      }
    }
  }

  std::vector<std::vector<std::string>> summary{{"summary"}};
  for (Check check : kChecks) summary.front().push_back(std::string(CheckTitle(check)));
  for (const ProfileReport& profile : report.profiles) {
    summary.push_back(TallyRow(profile.profile.name, CountVerdicts(profile)));
  }
  summary.push_back(TallyRow("all", CountVerdicts(report)));

  std::string heading;
  if (report.machine.empty()) {
    char profiles[200];
    std::snprintf(
        profiles, sizeof profiles,
        "Rollover tests on %zu machine profile%s, each powered on at %s on virtual time%s\n\n",
        report.profiles.size(), report.profiles.size() == 1 ? "" : "s",
        DateTimeText(report.machineStart).c_str(),
        settings.failuresOnly ? "; only the failing rows" : "");
    heading = profiles;
  } else {
    // The computer itself: named, and its clocks on real time.
    heading =
        Wrapped("Rollover tests on this computer, " + report.machine + ", from " +
                    DateTimeText(report.machineStart) + " on real time" + RtcScaleWords(report) +
                    (settings.failuresOnly ? "; only the failing rows" : ""),
                0, 2, kTextWidth) +
        "\n";
  }
  char closing[96];
  std::snprintf(closing, sizeof closing, "\n%d of %d rows failed\n", failed, rows);
  return heading + Verdicts(report) + lines + "\n" + AlignedTable(summary) + closing;
}

std::string RtcScaleWords(const Report& report) {
  if (report.rtcScale.empty()) return {};
  return "; its RTC keeps " + std::string{report.rtcScale == "utc" ? "UTC" : "local time"} +
         (report.rtcScaleFrom.empty() ? "" : " (" + report.rtcScaleFrom + ")");
}

std::string ProfileList(const std::vector<ReportMachine>& machines) {
  std::vector<std::vector<std::string>> table;
  for (const ReportMachine& machine : machines) {
    std::string traits;
    for (const auto& [name, value] : machine.summary.traits) {
      if (!traits.empty()) traits += ' ';
      traits += name + "=" + value;
    }
    table.push_back({machine.summary.name, machine.summary.description, traits});
  }
  return AlignedTable(table);
}

std::string OptionsText(const ReportRow& row) {
  if (!row.changeDosDate || !row.year2000Correction) return {};
  return std::string("Change DOS Date ") + (*row.changeDosDate ? "on" : "off") +
         ", Year 2000 Correction " + (*row.year2000Correction ? "on" : "off");
}

}  // namespace kronvel::report
