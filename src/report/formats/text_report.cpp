// SPDX-License-Identifier: MIT
// The report as an aligned text table and its summary, laid out for the width
// it is read at.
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
// A verdict stands beside its question's title while this many columns are
// left for it; else its causes stand under the title, indented.
constexpr std::size_t kVerdictColumns = 50;
constexpr std::size_t kVerdictUnderTitle = 6;
// A cause's further lines, under its first.
constexpr std::size_t kCauseHanging = 2;

std::string_view VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "pass";
    case Verdict::kFail:
      return "FAIL";
    case Verdict::kNotChecked:
      return kNotCheckedWord;
  }
  return {};
}

// How the table of rows is laid out: the first of these whose lines fit.
enum class Layout {
  kValues,             // every check's verdict and the value shown, a profile column
  kVerdicts,           // every check's verdict alone, a profile column
  kVerdictsByProfile,  // every check's verdict alone, each profile's rows under its name
  kVerdictsByKind,     // the same under the profile's name and the kind of test
};
constexpr Layout kLayouts[] = {Layout::kValues, Layout::kVerdicts, Layout::kVerdictsByProfile,
                               Layout::kVerdictsByKind};

// A check that does not apply to the row shows as "-".
std::string ClockCell(const CheckResult& result, Layout layout) {
  if (result.shown.empty()) {
    return result.verdict == Verdict::kNotChecked ? "-" : std::string(VerdictWord(result.verdict));
  }
  if (layout != Layout::kValues) return std::string(VerdictWord(result.verdict));
  return std::string(VerdictWord(result.verdict)) + " " + result.shown;
}

std::string VerdictCell(const CheckResult& result) {
  return result.verdict == Verdict::kNotChecked ? "-" : std::string(VerdictWord(result.verdict));
}

std::string OnOff(const std::optional<bool>& option) {
  if (!option) return "";
  return *option ? "on" : "off";
}

std::size_t Widest(const std::string& text) {
  std::size_t widest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) widest = std::max(widest, line.size());
  return widest;
}

// Each profile's verdicts under its name, the questions lined up.
std::string Verdicts(const Report& report, std::size_t width) {
  std::string text;
  for (const ProfileReport& profile : report.profiles) {
    text += Wrapped(profile.profile.name + ": " + profile.profile.description, 0, 2, width);
    const std::vector<TopicVerdict> verdicts = VerdictsOf(profile);
    std::size_t titles = 0;
    for (const TopicVerdict& verdict : verdicts) titles = std::max(titles, verdict.title.size());
    const std::size_t column = titles + 5;  // two before the title, a colon and two after
    // Beside the titles while the causes have room there; else under each title.
    const bool beside = width >= column + kVerdictColumns;
    for (const TopicVerdict& verdict : verdicts) {
      const std::vector<std::string> causes = VerdictLines(verdict);
      std::string title = "  " + verdict.title + ":";
      if (!beside && causes.size() == 1 && title.size() + 1 + causes.front().size() <= width) {
        text += title + " " + causes.front() + "\n";
        continue;
      }
      if (!beside) text += title + "\n";
      // A line per cause, each under the first, its further lines indented.
      bool first = beside;
      for (const std::string& said : causes) {
        if (first) {
          // Wrapped drops the spaces a text starts with: the title's are its indent.
          title.append(column - title.size(), ' ');
          text += Wrapped(title.substr(2) + said, 2, column + kCauseHanging, width);
        } else {
          const std::size_t at = beside ? column : kVerdictUnderTitle;
          text += Wrapped(said, at, at + kCauseHanging, width);
        }
        first = false;
      }
    }
  }
  return text;
}

// The table of rows in one layout, each failing row's reasons under it; the
// widest of its lines that cannot be broken beside it.
struct RowsTable {
  std::string text;
  std::size_t widest = 0;
};

RowsTable Rows(const Report& report, const ReportSettings& settings, Layout layout,
               std::size_t width) {
  const bool byProfile = layout == Layout::kVerdictsByProfile || layout == Layout::kVerdictsByKind;
  const bool byKind = layout == Layout::kVerdictsByKind;
  std::vector<std::vector<std::string>> table{{"test", "DOS date", "Y2K"}};
  for (Check check : kChecks) table.front().push_back(std::string(CheckTitle(check)));
  if (!byKind) table.front().insert(table.front().begin(), "kind");
  if (!byProfile) table.front().insert(table.front().begin(), "profile");
  // The lines before and after each line of the table.
  std::map<std::size_t, std::vector<std::string>> before;
  std::map<std::size_t, std::vector<std::string>> after;
  for (const ProfileReport& profile : report.profiles) {
    std::string heading;  // the last one given
    for (const ReportRow& row : profile.rows) {
      if (settings.failuresOnly && !row.Failed()) continue;
      const std::string group =
          !byProfile ? ""
          : byKind   ? profile.profile.name + ", " + std::string(TestKindKey(row.kind))
                     : profile.profile.name;
      if (group != heading) {
        before[table.size()].push_back(group);
        heading = group;
      }
      after[table.size()] = ReasonLines(row);
      std::vector<std::string> line{row.test, OnOff(row.changeDosDate),
                                    OnOff(row.year2000Correction)};
      for (Check check : {Check::kDos, Check::kRtc, Check::kBios}) {
        line.push_back(ClockCell(row[check], layout));
      }
      line.push_back(VerdictCell(row[Check::kRestore]));
      if (!byKind) line.insert(line.begin(), std::string(TestKindKey(row.kind)));
      if (!byProfile) line.insert(line.begin(), profile.profile.name);
      table.push_back(std::move(line));
    }
  }
  const std::string aligned = AlignedTable(table);
  RowsTable rows{.text = {}, .widest = Widest(aligned)};
  std::istringstream lines(aligned);
  std::size_t index = 0;
  for (std::string line; std::getline(lines, line); ++index) {
    for (const std::string& heading : before[index]) rows.text += "\n" + heading + "\n";
    rows.text += line + '\n';
    for (const std::string& reason : after[index]) {
      rows.text += Wrapped(reason, kReasonIndent, kReasonIndent + 2, width);
    }
  }
  return rows;
}

// The checks that were not made count only where a clock was left unjudged:
// Restore belongs to the power-on rollovers alone.
std::string TallyCell(Check check, const Tally& tally, bool narrow) {
  const bool notChecked = check != Check::kRestore && tally.notChecked > 0;
  if (narrow) {
    std::string cell = std::to_string(tally.pass) + "/" + std::to_string(tally.fail);
    return notChecked ? cell + "/" + std::to_string(tally.notChecked) : cell;
  }
  std::string cell = std::to_string(tally.pass) + " pass, " + std::to_string(tally.fail) + " fail";
  if (notChecked) cell += ", " + std::to_string(tally.notChecked) + " " + kNotCheckedWord;
  return cell;
}

// The passes and fails per profile and per check: in words where they fit,
// else as numbers under a line that says what they count.
std::string Summary(const Report& report, std::size_t width) {
  for (const bool narrow : {false, true}) {
    std::vector<std::vector<std::string>> summary{{"summary"}};
    for (Check check : kChecks) summary.front().push_back(std::string(CheckTitle(check)));
    auto add = [&](const std::string& name, const Tallies& tallies) {
      std::vector<std::string> row{name};
      for (Check check : kChecks) {
        row.push_back(TallyCell(check, tallies[static_cast<size_t>(check)], narrow));
      }
      summary.push_back(std::move(row));
    };
    for (const ProfileReport& profile : report.profiles) {
      add(profile.profile.name, CountVerdicts(profile));
    }
    add("all", CountVerdicts(report));
    const std::string table = AlignedTable(summary);
    if (narrow) {
      return Wrapped(std::string("Checks passed/failed (/not checked, where any):"), 0, 2, width) +
             table;
    }
    if (Widest(table) <= width) return table;
  }
  return {};
}

std::string Heading(const Report& report, const ReportSettings& settings, std::size_t width) {
  const std::string only = settings.failuresOnly ? "; only the failing rows" : "";
  if (report.machine.empty()) {
    const std::size_t profiles = report.profiles.size();
    return Wrapped("Rollover tests on " + std::to_string(profiles) + " machine profile" +
                       (profiles == 1 ? "" : "s") + ", each powered on at " +
                       DateTimeText(report.machineStart) + " on virtual time" + only,
                   0, 2, width);
  }
  // The computer itself: named, and its clocks on real time.
  return Wrapped("Rollover tests on this computer, " + report.machine + ", from " +
                     DateTimeText(report.machineStart) + " on real time" + RtcScaleWords(report) +
                     only,
                 0, 2, width);
}

}  // namespace

std::string TextReport(const Report& report, const ReportSettings& settings, std::size_t width) {
  const std::string verdicts = Heading(report, settings, width) + "\n" + Verdicts(report, width);
  if (settings.summaryOnly) return verdicts;

  RowsTable rows;
  for (Layout layout : kLayouts) {
    rows = Rows(report, settings, layout, width);
    if (rows.widest <= width) break;
  }
  int all = 0;
  int failed = 0;
  for (const ProfileReport& profile : report.profiles) {
    all += static_cast<int>(profile.rows.size());
    failed += static_cast<int>(std::ranges::count_if(profile.rows, &ReportRow::Failed));
  }
  return verdicts + "\n" + rows.text + "\n" + Summary(report, width) + "\n" +
         std::to_string(failed) + " of " + std::to_string(all) + " rows failed\n";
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
