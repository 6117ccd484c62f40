// SPDX-License-Identifier: MIT
#include "report/verdicts/profile_verdict.h"

#include <algorithm>
#include <map>
#include <set>

namespace kronvel::report {
namespace {

constexpr std::array<Check, 3> kClocks{Check::kDos, Check::kRtc, Check::kBios};
// More dates than this a clock showed are summed up as "...".
constexpr std::size_t kDatesNamed = 3;

// The true date of a row: the test calendar's, which the RTC follows.
std::optional<ClockReading> TrueDate(const ReportRow& row) {
  if (row[Check::kRtc].expectedAt) return row[Check::kRtc].expectedAt;
  for (const CheckResult& result : row.checks) {
    if (result.expectedAt) return result.expectedAt;
  }
  return std::nullopt;
}

struct Topic {
  std::string key;
  std::string title;
  int order = 0;  // centuries by year, on before off; then leap days; then the rest

  friend bool operator<(const Topic& a, const Topic& b) { return a.order < b.order; }
};

Topic TopicOf(const ReportRow& row) {
  constexpr int kLeapDays = 1'000'000;
  constexpr int kLaterTopics = 2'000'000;
  const TestAct act = ActOf(row);
  const std::optional<ClockReading> truth = TrueDate(row);
  // The day after 28 February is a leap day's test too: 29 February or 1 March.
  const bool afterTheTwentyEighth =
      truth && ((truth->month == 2 && truth->day == 29) || (truth->month == 3 && truth->day == 1));
  if (act == TestAct::kSetsALeapDay || afterTheTwentyEighth) {
    // A century year that is no leap year is a question of its own: chips
    // that take every fourth year as leap get it wrong, and nothing else.
    if (truth && truth->year % 100 == 0 && truth->year % 400 != 0) {
      const std::string year = std::to_string(truth->year);
      return {.key = "no-leap-day-" + year,
              .title = "no 29 February in " + year,
              .order = kLeapDays + truth->year};
    }
    return {.key = "leap-days", .title = "leap days", .order = kLeapDays};
  }
  const bool overMidnight = act == TestAct::kOnOverMidnight || act == TestAct::kOffOverMidnight;
  if (overMidnight && truth && truth->year % 100 == 0 && truth->month == 1 && truth->day == 1) {
    const bool on = act == TestAct::kOnOverMidnight;
    const std::string year = std::to_string(truth->year);
    return {.key = "century-" + year + (on ? "-power-on" : "-power-off"),
            .title = "the change to " + year + (on ? " with the power on" : " with the power off"),
            .order = truth->year * 2 + (on ? 0 : 1)};
  }
  if (act == TestAct::kRunsOverMidnights) {
    return {.key = "midnights", .title = "days over midnights", .order = kLaterTopics};
  }
  return {.key = "other-dates", .title = "every other date", .order = kLaterTopics + 1};
}

std::string Joined(const std::vector<std::string>& parts, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? last : ", ";
    text += parts[i];
  }
  return text;
}

std::vector<std::string> Titles(const std::vector<Check>& checks) {
  std::vector<std::string> titles;
  for (Check check : checks) titles.emplace_back(CheckTitle(check));
  return titles;
}

// What the failing clocks showed: "DOS shows 1980-01-04, RTC and BIOS 1900-01-01".
std::string Failure(const std::vector<const ReportRow*>& rows) {
  // The dates each clock showed when it failed, clocks with the same dates together.
  std::map<std::set<std::string>, std::vector<Check>> byDates;
  std::vector<std::set<std::string>> order;
  for (Check check : kChecks) {
    std::set<std::string> dates;
    for (const ReportRow* row : rows) {
      const CheckResult& result = (*row)[check];
      if (result.verdict != Verdict::kFail) continue;
      if (!result.shownAt) {
        dates.insert("");
      } else if (result.expectedAt && result.shownAt->SameDate(*result.expectedAt)) {
        dates.insert("the wrong time");
      } else {
        dates.insert(DateText(*result.shownAt));
      }
    }
    if (dates.empty()) continue;
    if (!byDates.contains(dates)) order.push_back(dates);
    byDates[dates].push_back(check);
  }
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::vector<Check>& checks = byDates[order[i]];
    std::vector<std::string> dates;
    for (const std::string& date : order[i]) {
      if (!date.empty()) dates.push_back(date);
    }
    if (dates.size() > kDatesNamed) {
      dates.resize(kDatesNamed);
      dates.emplace_back("others");
    }
    std::string part = Joined(Titles(checks), " and ");
    if (dates.empty()) {
      part += checks.size() == 1 ? " fails" : " fail";
    } else {
      // The verb once, for the first clocks named.
      if (i == 0) part += checks.size() == 1 ? " shows" : " show";
      part += " " + Joined(dates, " or ");
    }
    parts.push_back(part);
  }
  return Joined(parts, ", ");
}

bool Corrected(const ReportRow& row) {
  return row.year2000Correction.value_or(false);
}

// The same test with the same Change DOS Date, Year 2000 Correction aside.
bool SameTest(const ReportRow& a, const ReportRow& b) {
  return a.kind == b.kind && a.test == b.test && a.changeDosDate == b.changeDosDate;
}

// What Year 2000 Correction does, each row with it on against the same test
// without it: the clocks it keeps right, and what fails even with it.
std::string Fix(const std::vector<const ReportRow*>& own,
                const std::vector<const ReportRow*>& corrected) {
  std::vector<Check> fixed;
  for (Check check : kClocks) {
    const bool fixes = std::ranges::any_of(corrected, [&](const ReportRow* with) {
      return with->operator[](check).verdict != Verdict::kFail &&
             std::ranges::any_of(own, [&](const ReportRow* without) {
               return SameTest(*with, *without) &&
                      without->operator[](check).verdict == Verdict::kFail;
             });
    });
    if (fixes) fixed.push_back(check);
  }
  std::string fix;
  if (!fixed.empty()) {
    fix = "Year 2000 Correction keeps " + Joined(Titles(fixed), " and ") +
          " right while the program runs";
  }
  std::vector<const ReportRow*> failed;
  std::ranges::copy_if(corrected, std::back_inserter(failed), &ReportRow::Failed);
  if (!failed.empty()) {
    if (!fix.empty()) fix += "; ";
    fix += "with Year 2000 Correction " + Failure(failed);
  }
  return fix;
}

}  // namespace

std::vector<TopicVerdict> VerdictsOf(const ProfileReport& profile) {
  std::map<Topic, std::pair<std::vector<const ReportRow*>, std::vector<const ReportRow*>>> topics;
  // The rows not run, by topic: they answer nothing. One has no readings of
  // its own; it goes with the same test run with other options, if any ran.
  std::map<Topic, std::vector<const ReportRow*>> notRun;
  for (const ReportRow& row : profile.rows) {
    if (row.notRun) continue;
    auto& [own, corrected] = topics[TopicOf(row)];
    (Corrected(row) ? corrected : own).push_back(&row);
  }
  for (const ReportRow& row : profile.rows) {
    if (!row.notRun) continue;
    const auto ran = std::ranges::find_if(profile.rows, [&](const ReportRow& other) {
      return !other.notRun && other.kind == row.kind && other.test == row.test;
    });
    const Topic topic = TopicOf(ran != profile.rows.end() ? *ran : row);
    topics[topic];
    notRun[topic].push_back(&row);
  }
  std::vector<TopicVerdict> verdicts;
  for (const auto& [topic, rows] : topics) {
    const auto& [own, corrected] = rows;
    TopicVerdict verdict{.key = topic.key,
                         .title = topic.title,
                         .survives = true,
                         .rows = static_cast<int>(own.size()),
                         .failedRows = 0,
                         .failure = {},
                         .fix = {},
                         .notRunRows = 0,
                         .notRun = {}};
    if (const auto it = notRun.find(topic); it != notRun.end()) {
      verdict.notRunRows = static_cast<int>(it->second.size());
      if (own.empty() && corrected.empty()) {
        verdict.notRun = it->second.front()->checks.front().reason;
      }
    }
    std::vector<const ReportRow*> failed;
    std::ranges::copy_if(own, std::back_inserter(failed), &ReportRow::Failed);
    verdict.failedRows = static_cast<int>(failed.size());
    verdict.survives = failed.empty();
    if (!failed.empty()) {
      verdict.failure = Failure(failed);
      // Judged after a power cycle: what the machine came back with.
      const auto afterBoot = [](const ReportRow* row) {
        const TestAct act = ActOf(*row);
        return act == TestAct::kOffOverMidnight || act == TestAct::kKeepsADate;
      };
      if (std::ranges::all_of(failed, afterBoot)) {
        verdict.failure = "at the next boot " + verdict.failure;
      }
    }
    verdict.fix = Fix(own, corrected);
    verdicts.push_back(std::move(verdict));
  }
  return verdicts;
}

std::string VerdictText(const TopicVerdict& verdict) {
  if (!verdict.notRun.empty()) return verdict.notRun;
  std::string text = verdict.survives ? "survives" : "FAILS: " + verdict.failure;
  if (!verdict.fix.empty()) text += "; " + verdict.fix;
  if (verdict.notRunRows > 0) {
    text += "; " + std::to_string(verdict.notRunRows) +
            (verdict.notRunRows == 1 ? " row" : " rows") + " not run here";
  }
  return text;
}

}  // namespace kronvel::report
