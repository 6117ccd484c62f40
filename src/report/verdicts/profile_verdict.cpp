// SPDX-License-Identifier: MIT
#include "report/verdicts/profile_verdict.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

namespace kronvel::report {
namespace {

// Turns a profile's rows into one verdict per topic, and each verdict into text. VerdictsOf files
// the rows that ran by TopicOf, split into the machine's own and those run with Year 2000
// Correction, then adds the rows not run. Failed rows pass through FailureLines, which merges
// clocks with the same cause into one line, unless the failures depend on a BIOS reader and become
// a condition. Fix then sets the corrected rows against the own ones. The text functions at the
// end read nothing but the finished TopicVerdict, while the helpers before them work on pointers
// into the profile's rows.
constexpr std::array<Check, 3> kClocks{Check::kDos, Check::kRtc, Check::kBios};
// More dates than this a clock showed are summed up as "...".
constexpr std::size_t kDatesNamed = 3;

// The true date of a row: the test calendar's, which the RTC follows.
std::optional<ClockReading> TrueDate(const ReportRow& row) {
  // The RTC's expected date comes first; the other checks are a fallback, in their stored order. A
  // row without an expected reading has no true date, and callers must handle that.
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

  // Used as a map key, so two topics with equal `order` are one topic. Whatever changes `key` must
  // change `order` as well.
  friend bool operator<(const Topic& a, const Topic& b) { return a.order < b.order; }
};

// The first match wins: leap days, then a change of century, then midnights, then the rest. A
// power-off from 1999-12-31 to 2000-02-29 therefore counts as a leap day, not as the change to
// 2000.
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
      // 2100 divides by 100 but not by 400, so it gets a topic of its own at order 1,002,100,
      // after the general leap days at 1,000,000. 2000 stays with the general ones.
      const std::string year = std::to_string(truth->year);
      return {.key = "no-leap-day-" + year,
              .title = "no 29 February in " + year,
              .order = kLeapDays + truth->year};
    }
    return {.key = "leap-days", .title = "leap days", .order = kLeapDays};
  }
  const bool overMidnight = act == TestAct::kOnOverMidnight || act == TestAct::kOffOverMidnight;
  // A power-off that crosses 1 January of a century year belongs to that
  // change of century, however long the machine was off.
  const std::optional<ClockReading>& written = row.readings.written;
  std::optional<int> centuryYear;
  if (overMidnight && truth && truth->year % 100 == 0 && truth->month == 1 && truth->day == 1) {
    centuryYear = truth->year;
  } else if (act == TestAct::kOffOverMidnight && truth && written &&
             (written->year / 100 + 1) * 100 <= truth->year) {
    // The first century year after the written date: 1999 gives (19 + 1) * 100 = 2000, so a
    // machine switched on again in 2001 still answers for 2000. Written in 2000 it gives 2100,
    // which 2001 has not reached.
    centuryYear = (written->year / 100 + 1) * 100;
  }
  if (centuryYear) {
    const bool on = act == TestAct::kOnOverMidnight;
    const std::string year = std::to_string(*centuryYear);
    // Doubling the year leaves room for both power states: 2000 gives 4000 with the power on and
    // 4001 with it off, 2100 gives 4200 and 4201, all below the leap days.
    return {.key = "century-" + year + (on ? "-power-on" : "-power-off"),
            .title = "the change to " + year + (on ? " with the power on" : " with the power off"),
            .order = *centuryYear * 2 + (on ? 0 : 1)};
  }
  if (act == TestAct::kRunsOverMidnights) {
    return {.key = "midnights", .title = "days over midnights", .order = kLaterTopics};
  }
  return {.key = "other-dates", .title = "every other date", .order = kLaterTopics + 1};
}

// `last` stands before the final item only: DOS, RTC and BIOS with " and " give "DOS, RTC and
// BIOS". One item comes back bare, and no items give an empty text.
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

// Words run from 0 to 5; 6 and above, and negative numbers, come out as digits. The range test
// comes first because `n` indexes the table.
std::string Count(int n) {
  static constexpr const char* kWords[] = {"no", "one", "two", "three", "four", "five"};
  return n >= 0 && n < static_cast<int>(std::size(kWords)) ? kWords[n] : std::to_string(n);
}

// What happened to a clock, and why, as the row's reason key says it: one
// cause per key (per kind of midnight lost).
struct Cause {
  std::string happened;  // "fell a day behind"; empty: it only shows another date
  std::string why;
};

// Two reason codes need the row's readings to tell their cause; the rest come from a fixed table,
// with a general answer for a code it lacks.
Cause CauseOf(const ReportRow& row, const CheckResult& result) {
  const std::string& code = result.reasonCode;
  const RowReadings& r = row.readings;
  if (code == "dos-missed-midnight") {
    // Stays at one day when either reading is missing or has no instant.
    int behind = 1;
    if (result.shownAt && result.expectedAt) {
      const auto shown = result.shownAt->Instant();
      const auto truth = result.expectedAt->Instant();
      if (shown && truth) {
        // Both times are cut to their day before subtracting, so calendar days are counted: 23:59
        // on 16 June against 00:01 on 17 June is one day behind, though two minutes apart.
        behind = static_cast<int>((std::chrono::floor<std::chrono::days>(*truth) -
                                   std::chrono::floor<std::chrono::days>(*shown))
                                      .count());
      }
    }
    const std::string days = behind == 1 ? "a day" : Count(behind) + " days";
    if (r.reportTaken > 0) {
      return {"fell " + days + " behind", "a program took the midnight report before DOS"};
    }
    // The midnights come from the row's readings, not from `behind`, so the two numbers may
    // differ: a day behind after two midnights.
    return {"fell " + days + " behind",
            Count(r.midnights.value_or(0)) + " midnights passed with nobody asking for the date"};
  }
  // Without the CRC readings this code falls through to the general answer at the end, as the
  // table has no entry for it.
  if (code == "correction-wrote-config-crc" && r.configCrc) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Year 2000 Correction wrote the configuration CRC at 32h, the century at 37h "
                  "still %02X",
                  r.configCrc->century);
    std::string why = text;
    if (r.configCrc->postError != 0) {
      why += "; the next power-on reported error " + std::to_string(r.configCrc->postError);
    }
    return {"read the CRC byte as the century", why};
  }
  // The keys must match the reason codes letter for letter. A misspelt one still compiles, but its
  // rows get the general answer. An empty first text makes the line tell just the dates shown.
  static const std::map<std::string, Cause, std::less<>> kCauses{
      {"century-not-carried", {"lost the century", "nothing carried the century at 99 -> 00"}},
      {"chip-loaded-century-20",
       {"went back a century", "the chip loads its fixed century 20 at 99 -> 00"}},
      {"self-test-set-century", {"", "the power-on self test rewrote the century"}},
      {"self-test-raised-date",
       {"", "the power-on self test raised the date to its table's smallest values"}},
      {"chip-leap-year", {"", "the chip takes every year divisible by 4 as leap"}},
      {"century-byte-elsewhere",
       {"", "32h, where the program reads the century, holds none on this machine"}},
      {"bios-returned-century",
       {"", "INT 1Ah 04h returned another century than the RTC holds, and wrote nothing"}},
      {"dos-refused-bios-date",
       {"", "DOS refused the BIOS's date at boot (no DOS date) and started at 1980-01-04"}},
      {"dos-clock-not-running", {"", "INT 1Ah 04h reported the clock not running at boot"}},
      {"dos-took-bios-date", {"", "DOS took the BIOS's wrong date at boot"}},
      {"dos-date-not-in-rtc", {"", "the date set through DOS never reached the RTC"}},
      {"dos-refused-date", {"refused a real day", "DOS takes no such date"}},
      {"dos-took-no-such-day", {"took a day that does not exist", "DOS checked nothing"}},
      {"time-off", {"is off the true time", "its time of day is wrong"}},
  };
  const auto it = kCauses.find(code);
  // Returned as a copy, so a caller can add to `why` without changing the shared table.
  if (it != kCauses.end()) return it->second;
  return {"", "another date than the true one"};
}

// One failed clock of a row: what it showed and what was true.
struct Failed {
  Check check;
  std::string shown;  // "1900-01-01"
  std::string truth;  // "2000-01-01"
};

// The circumstances a cause is told in: after a power cycle (for over a
// year, and across which change of century), after Restore.
std::string Context(const ReportRow& row, bool afterRestore) {
  using namespace std::chrono;
  // Restore takes precedence over what the test did with the power.
  if (afterRestore) return "after Restore ";
  const TestAct act = ActOf(row);
  if (act != TestAct::kOffOverMidnight && act != TestAct::kKeepsADate) return "";
  const std::optional<ClockReading>& written = row.readings.written;
  const std::optional<ClockReading> truth = TrueDate(row);
  // With either date missing the time off cannot be measured, so the plain wording is used.
  if (!written || !truth) return "at the next boot ";
  // The lambda's name hides the chrono type `day`, which is why the type is written out in full
  // inside it. Time of day plays no part.
  const auto day = [](const ClockReading& r) {
    return local_days{year{r.year} / month{static_cast<unsigned>(r.month)} /
                      std::chrono::day{static_cast<unsigned>(r.day)}};
  };
  constexpr days kYear{365};
  // The limit is 365 days, not a calendar year: from 1999-12-31 to 2000-12-30 is 365 and gets the
  // plain wording, while to 2000-12-31 is 366 and counts as over a year.
  if (day(*truth) - day(*written) <= kYear) return "at the next boot ";
  const int century = (written->year / 100 + 1) * 100;
  const std::string across =
      truth->year >= century ? " across " + std::to_string(century) : std::string{};
  return "left off for over a year" + across + ": at the next boot ";
}

// One line per cause: "DOS fell a day behind (shows 1999-06-16 on 1999-06-17):
// two midnights passed with nobody asking for the date".
std::vector<std::string> FailureLines(const std::vector<const ReportRow*>& rows) {
  struct Group {
    Cause cause;
    std::string context;
    std::vector<Failed> failed;
  };
  // Keeps the causes in the order they were first met; the map alone would sort them by their
  // text.
  std::vector<std::string> order;
  std::map<std::string, Group> groups;
  auto add = [&](const ReportRow& row, Check check, const CheckResult& result, bool afterRestore) {
    Cause cause = CauseOf(row, result);
    const std::string context = Context(row, afterRestore);
    // The context is also non-empty after Restore, where no power-on took place, hence the
    // separate test.
    if (result.reasonCode == "century-not-carried" && !context.empty() && !afterRestore) {
      cause.why += ", and the power-on did not repair it";
    }
    // Context and both texts make the key, so DOS one day behind and DOS two days behind get
    // separate lines, while RTC and BIOS failing alike share one.
    const std::string key = context + "|" + cause.happened + "|" + cause.why;
    if (!groups.contains(key)) {
      order.push_back(key);
      groups[key] = {.cause = cause, .context = context, .failed = {}};
    }
    Failed failed{.check = check, .shown = {}, .truth = {}};
    if (result.shownAt && result.expectedAt && !(*result.shownAt == *result.expectedAt)) {
      // With the same date on both sides the fault lies in the time, so the time is shown too;
      // dates alone would read "2000-01-01 on 2000-01-01".
      const bool sameDate = result.shownAt->SameDate(*result.expectedAt);
      failed.shown = sameDate ? DateTimeText(*result.shownAt) : DateText(*result.shownAt);
      failed.truth = sameDate ? DateTimeText(*result.expectedAt) : DateText(*result.expectedAt);
    }
    // Added even when its texts are empty, because the clock must still be named in the line.
    groups[key].failed.push_back(failed);
  };
  for (const ReportRow* row : rows) {
    for (Check check : kChecks) {
      const CheckResult& result = (*row)[check];
      if (result.verdict != Verdict::kFail) continue;
      // Restore is no clock itself: its failed parts are reported under the clocks they belong to,
      // matched by position in kRestoreParts. The loop stops at the shorter of the two lists.
      if (check != Check::kRestore) {
        add(*row, check, result, false);
        continue;
      }
      for (std::size_t i = 0; i < result.parts.size() && i < kRestoreParts.size(); ++i) {
        if (result.parts[i].verdict == Verdict::kFail) {
          add(*row, kRestoreParts[i], result.parts[i], true);
        }
      }
    }
  }
  std::vector<std::string> lines;
  for (const std::string& key : order) {
    const Group& group = groups.at(key);
    std::vector<Check> clocks;
    std::vector<std::string> pairs;
    std::set<std::string> seen;
    for (const Failed& failed : group.failed) {
      if (std::ranges::find(clocks, failed.check) == clocks.end()) clocks.push_back(failed.check);
      if (failed.shown.empty()) continue;
      const std::string pair = failed.shown + " on " + failed.truth;
      // The set drops repeats while the vector keeps the order: DOS and RTC both showing
      // 1900-01-01 on 2000-01-01 give one pair.
      if (seen.insert(pair).second) pairs.push_back(pair);
    }
    // Puts the names in the order of the Check values, whichever clock failed first.
    std::ranges::sort(clocks);
    const std::size_t named = std::min(pairs.size(), kDatesNamed);
    std::vector<std::string> shown(pairs.begin(), pairs.begin() + static_cast<long>(named));
    // Five pairs give three dates and "2 more", read as "a, b, c and 2 more".
    if (pairs.size() > named) shown.push_back(std::to_string(pairs.size() - named) + " more");
    const bool one = clocks.size() == 1;
    std::string dates;
    if (!shown.empty()) dates = std::string(one ? "shows " : "show ") + Joined(shown, " and ");
    std::string line = group.context + Joined(Titles(clocks), " and ");
    if (!group.cause.happened.empty()) {
      line += " " + group.cause.happened;
      if (!dates.empty()) line += " (" + dates + ")";
    } else {
      // With no words for what happened, the dates serve as the verb: "RTC shows ... on ...".
      // Where there are none either, it just "fails".
      line += " " + (dates.empty() ? std::string(one ? "fails" : "fail") : dates);
    }
    lines.push_back(line + ": " + group.cause.why);
  }
  return lines;
}

// A row that does not state the option counts as the machine's own.
bool Corrected(const ReportRow& row) {
  return row.year2000Correction.value_or(false);
}

// The same test with the same Change DOS Date, Year 2000 Correction aside.
bool SameTest(const ReportRow& a, const ReportRow& b) {
  return a.kind == b.kind && a.test == b.test && a.changeDosDate == b.changeDosDate;
}

// What Year 2000 Correction does, each row with it on against the same test
// without it: the clocks it keeps right, and what fails even with it.
void Fix(const std::vector<const ReportRow*>& own, const std::vector<const ReportRow*>& corrected,
         TopicVerdict& verdict) {
  std::vector<Check> fixed;
  for (Check check : kClocks) {
    // One pair of rows is enough: a pass with the correction and a fail of the same test without
    // it. A clock that passes both ways earns the correction no credit.
    const bool fixes = std::ranges::any_of(corrected, [&](const ReportRow* with) {
      return with->operator[](check).verdict == Verdict::kPass &&
             std::ranges::any_of(own, [&](const ReportRow* without) {
               return SameTest(*with, *without) &&
                      without->operator[](check).verdict == Verdict::kFail;
             });
    });
    if (fixes) fixed.push_back(check);
  }
  if (!fixed.empty()) {
    verdict.fix = "Year 2000 Correction keeps " + Joined(Titles(fixed), " and ") +
                  " right while the program runs";
  }
  std::vector<const ReportRow*> failed;
  // Failures are listed whether or not the correction fixed a clock, so a topic can have both
  // texts.
  std::ranges::copy_if(corrected, std::back_inserter(failed), &ReportRow::Failed);
  for (std::string& line : FailureLines(failed)) {
    verdict.fixFailures.push_back("with Year 2000 Correction FAILS: " + std::move(line));
  }
}

// The rows that fail only because no program read the date through the
// BIOS: the same test with Read Bios on kept every clock it judged right.
bool FailsOnlyWithoutABiosReader(const ReportRow& row, const std::vector<const ReportRow*>& own) {
  // A row that does not state Read Bios counts as having it on, so its failure is not put down to
  // a missing reader.
  if (row.readBios.value_or(true)) return false;
  // The other row's test name need only begin this row's name, so a longer variant still finds its
  // partner. That partner must have no failure of its own.
  return std::ranges::any_of(own, [&](const ReportRow* other) {
    return other->readBios.value_or(true) && other->kind == row.kind &&
           other->changeDosDate == row.changeDosDate && !other->Failed() &&
           row.test.starts_with(other->test);
  });
}

// Whether the profile's power-off over the same change of year kept the RTC
// right: then the next boot puts right what no program repaired.
bool NextBootRepairs(const ProfileReport& profile, const ReportRow& row) {
  const std::optional<ClockReading> truth = TrueDate(row);
  if (!truth) return false;
  // Searches the whole profile, since the power-off rows over the same date belong to another
  // topic than the row asked about.
  return std::ranges::any_of(profile.rows, [&](const ReportRow& other) {
    const std::optional<ClockReading> date = TrueDate(other);
    return ActOf(other) == TestAct::kOffOverMidnight && date && date->SameDate(*truth) &&
           other[Check::kRtc].verdict == Verdict::kPass;
  });
}

}  // namespace

std::vector<TopicVerdict> VerdictsOf(const ProfileReport& profile) {
  // Each topic holds two lists, the machine's own rows first and the corrected ones second. The
  // pointers stay valid because the profile is not changed here.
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
    // The row that ran lends its readings, and so its true date. If there is none, the row is
    // placed by what it holds itself.
    const Topic topic = TopicOf(ran != profile.rows.end() ? *ran : row);
    // Creates the topic if no row of it ran. The loop below walks this map, so without the entry
    // the topic would get no verdict.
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
                         .failures = {},
                         .condition = {},
                         .failure = {},
                         .fix = {},
                         .fixFailures = {},
                         .notRunRows = 0,
                         .notRun = {}};
    if (const auto it = notRun.find(topic); it != notRun.end()) {
      verdict.notRunRows = static_cast<int>(it->second.size());
      // The reason is given only if nothing ran, corrected rows included; otherwise the count
      // alone tells of the gap.
      if (own.empty() && corrected.empty()) {
        verdict.notRun = it->second.front()->checks.front().reason;
      }
    }
    std::vector<const ReportRow*> failed;
    std::ranges::copy_if(own, std::back_inserter(failed), &ReportRow::Failed);
    verdict.failedRows = static_cast<int>(failed.size());
    verdict.survives = failed.empty();
    // The emptiness test is needed because all_of is true for an empty list. A single failure with
    // another origin sends all failed rows to FailureLines.
    const bool programDependent =
        !failed.empty() && std::ranges::all_of(failed, [&](const ReportRow* row) {
          return FailsOnlyWithoutABiosReader(*row, own);
        });
    if (programDependent) {
      // What the program's own BIOS reads did: said as a condition.
      std::vector<std::string> shown;
      for (const ReportRow* row : failed) {
        for (Check check : kClocks) {
          const CheckResult& result = (*row)[check];
          if (result.verdict == Verdict::kFail && result.shownAt) {
            shown.push_back((check == Check::kDos ? "" : "the ") + std::string(CheckTitle(check)) +
                            " shows " + DateText(*result.shownAt));
          }
        }
      }
      verdict.condition =
          "survives while a program reads the date through the BIOS (Read Bios); "
          "with no such program " +
          Joined(shown, " and ") +
          (NextBootRepairs(profile, *failed.front()) ? " until the next boot" : "");
    } else {
      verdict.failures = FailureLines(failed);
    }
    verdict.failure = Joined(verdict.failures, "; ");
    // Gives formats with one line the condition to print, since `failures` is empty in that case.
    if (!verdict.condition.empty() && verdict.failure.empty()) verdict.failure = verdict.condition;
    Fix(own, corrected, verdict);
    verdicts.push_back(std::move(verdict));
  }
  return verdicts;
}

std::vector<std::string> VerdictLines(const TopicVerdict& verdict) {
  // Must come first: a topic with no rows run has no failures either, and would otherwise read
  // "survives".
  if (!verdict.notRun.empty()) return {verdict.notRun};
  std::vector<std::string> lines;
  if (!verdict.condition.empty()) {
    // Tested before `survives`, which is false here; no "FAILS" line follows, as `failures` is
    // empty.
    lines.push_back(verdict.condition);
  } else if (verdict.survives) {
    lines.emplace_back("survives");
  }
  for (const std::string& failure : verdict.failures) lines.push_back("FAILS: " + failure);
  if (!verdict.fix.empty()) lines.push_back(verdict.fix);
  for (const std::string& failure : verdict.fixFailures) lines.push_back(failure);
  if (verdict.notRunRows > 0) {
    lines.push_back(std::to_string(verdict.notRunRows) +
                    (verdict.notRunRows == 1 ? " row" : " rows") + " not run here");
  }
  return lines;
}

// Keeps the order of VerdictLines, what is fixed before what still fails, so both texts read
// alike.
std::string FixText(const TopicVerdict& verdict) {
  std::vector<std::string> lines;
  if (!verdict.fix.empty()) lines.push_back(verdict.fix);
  lines.insert(lines.end(), verdict.fixFailures.begin(), verdict.fixFailures.end());
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text;
}

std::string VerdictText(const TopicVerdict& verdict) {
  std::string text;
  for (const std::string& line : VerdictLines(verdict)) text += (text.empty() ? "" : "; ") + line;
  return text;
}

}  // namespace kronvel::report
