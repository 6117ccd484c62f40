// SPDX-License-Identifier: MIT
// A run's progress: the plan before the first row, then every row as it
// finishes, and the lines the standard error shows of it, redrawn on a
// terminal and one a row elsewhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "heard_progress.h"
#include "report/formats/progress_lines.h"
#include "report/runs/report_machines.h"
#include "report/runs/report_run.h"

namespace kronvel::report {
namespace {

using namespace std::chrono_literals;

TEST(ReportProgress, TheEmulatedRunSaysItsRowsUpFrontThenEachAsItFinishes) {
  HeardProgress heard;
  const Report report =
      RunReport({*FindReportMachine("at"), *FindReportMachine("y2k-ready")}, &heard);
  std::vector<std::string> ids;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) ids.push_back(profile.RowId(row));
  }
  ASSERT_EQ(heard.plans.size(), 1u);
  EXPECT_EQ(heard.plans.front().rows, static_cast<int>(ids.size()));
  EXPECT_EQ(heard.plans.front().notRun, 0);
  EXPECT_EQ(heard.plans.front().realTime, 0s) << "virtual time";
  EXPECT_EQ(heard.rows, ids);
}

ReportRow PowerOnRow(bool failed) {
  ReportRow row;
  row.kind = TestKind::kPowerOn;
  row.test = "1999->2000";
  row.changeDosDate = false;
  row.year2000Correction = true;
  for (CheckResult& check : row.checks) check.verdict = Verdict::kPass;
  if (failed) {
    row[Check::kRtc].verdict = Verdict::kFail;
    row[Check::kBios].verdict = Verdict::kFail;
  }
  return row;
}

constexpr RunPlan kThreeRows{.rows = 3, .notRun = 40, .realTime = 3 * 23s};

std::string Told(std::optional<std::size_t> columns) {
  std::ostringstream out;
  {
    ProgressLines lines(out, columns);
    lines.Starting(kThreeRows);
    lines.RowDone("host", PowerOnRow(false));
    lines.RowDone("host", PowerOnRow(true));
    lines.RowDone("host", PowerOnRow(false));
  }
  return out.str();
}

// Elsewhere than on a terminal (a log, a pipe): the plan, then a line per row.
TEST(ReportProgress, OffATerminalEachRowHasALineOfItsOwn) {
  EXPECT_EQ(Told(std::nullopt),
            "kronvel-report: 3 rows to run on real time, about 1 minute; 40 more not run here\n"
            "kronvel-report: 1 of 3: host power-on 1999->2000, Change DOS Date off, Year 2000 "
            "Correction on: pass; less than a minute left\n"
            "kronvel-report: 2 of 3: host power-on 1999->2000, Change DOS Date off, Year 2000 "
            "Correction on: FAIL: RTC, BIOS; less than a minute left\n"
            "kronvel-report: 3 of 3: host power-on 1999->2000, Change DOS Date off, Year 2000 "
            "Correction on: pass\n");
}

// On a terminal each row's line is drawn over the last, never as wide as the
// terminal (which would move on to a line of its own), and wiped at the end.
TEST(ReportProgress, OnATerminalTheRowsLineIsRedrawnWithinItsWidth) {
  constexpr std::size_t kColumns = 40;
  const std::string told = Told(kColumns);
  const std::size_t plan = told.find('\n');
  ASSERT_NE(plan, std::string::npos);
  EXPECT_EQ(told.substr(0, plan),
            "kronvel-report: 3 rows to run on real time, about 1 minute; "
            "40 more not run here");
  const std::string rows = told.substr(plan + 1);
  EXPECT_EQ(rows.find('\n'), std::string::npos) << "no line of its own";
  std::vector<std::string> drawn;
  for (std::size_t at = rows.find('\r'); at != std::string::npos;) {
    const std::size_t next = rows.find('\r', at + 1);
    drawn.push_back(rows.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    at = next;
  }
  ASSERT_EQ(drawn.size(), 4u) << "three rows and the wipe";
  for (const std::string& line : drawn) {
    ASSERT_TRUE(line.ends_with("\x1b[K")) << line;
    EXPECT_LT(line.size() - 3, kColumns) << line;
  }
  EXPECT_THAT(drawn[1], ::testing::StartsWith("2 of 3: host power-on 1999->2000"));
  EXPECT_EQ(drawn.back(), "\x1b[K");
}

TEST(ReportProgress, SaysAboutHowLong) {
  const std::pair<std::chrono::seconds, const char*> cases[] = {
      {0s, "less than a minute"},    {59s, "less than a minute"}, {60s, "about 1 minute"},
      {89s, "about 1 minute"},       {90s, "about 2 minutes"},    {28 * 23s, "about 11 minutes"},
      {14 * 23s, "about 5 minutes"},
  };
  for (const auto& [time, words] : cases) EXPECT_EQ(AboutHowLong(time), words) << time.count();
}

}  // namespace
}  // namespace kronvel::report
