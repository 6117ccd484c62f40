// SPDX-License-Identifier: MIT
#include "report/formats/progress_lines.h"

#include <optional>

#include "report/formats/report_formats.h"
#include "report/report_options.h"

namespace kronvel::report {
namespace {

// Back to the line's start, and the rest of the line cleared.
constexpr const char* kCarriageReturn = "\r";
constexpr const char* kClearToEnd = "\x1b[K";

// Only a count of exactly 1 goes without the "s": "0 rows", "1 row", "2 rows".
std::string Plural(int count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// "pass", "FAIL: RTC, BIOS", "not checked: DOS": the row's checks in a word.
std::string Outcome(const ReportRow& row) {
  std::string failed;
  std::string unjudged;
  for (Check check : kChecks) {
    const std::string title(CheckTitle(check));
    if (row[check].verdict == Verdict::kFail) {
      failed += (failed.empty() ? "" : ", ") + title;
    } else if (Unjudged(row[check])) {
      unjudged += (unjudged.empty() ? "" : ", ") + title;
    }
  }
  // Failures win over unjudged checks: a row with RTC failed and DOS unjudged says only "FAIL:
  // RTC". "pass" therefore means that neither list got an entry.
  if (!failed.empty()) return "FAIL: " + failed;
  if (!unjudged.empty()) return std::string(kNotCheckedWord) + ": " + unjudged;
  return "pass";
}

}  // namespace

std::string AboutHowLong(std::chrono::seconds time) {
  using namespace std::chrono;
  if (time < 1min) return "less than a minute";
  // Adding 30 s before the cast cuts off the remainder rounds to the nearest minute: 89 s becomes
  // 119 s and gives 1, 90 s becomes 120 s and gives 2.
  const auto minutes = duration_cast<std::chrono::minutes>(time + 30s).count();
  return "about " + Plural(static_cast<int>(minutes), "minute");
}

ProgressLines::ProgressLines(std::ostream& out, std::optional<std::size_t> columns)
    : out_(out), columns_(columns) {}

ProgressLines::~ProgressLines() {
  End();
}

void ProgressLines::Starting(const RunPlan& plan) {
  // RowDone needs the plan's row count and time later, so a copy is kept; Starting must come
  // before the first row.
  plan_ = plan;
  done_ = 0;
  std::string line = std::string(kProgramName) + ": " + Plural(plan.rows, "row") + " to run";
  if (plan.realTime.count() > 0) line += " on real time, " + AboutHowLong(plan.realTime);
  if (plan.notRun > 0) line += "; " + std::to_string(plan.notRun) + " more not run here";
  out_ << line << '\n' << std::flush;
}

void ProgressLines::RowDone(const std::string& profile, const ReportRow& row) {
  ++done_;
  std::string line = std::to_string(done_) + " of " + std::to_string(plan_.rows) + ": " + profile +
                     " " + std::string(TestKindKey(row.kind)) + " " + row.test;
  if (const std::string options = OptionsText(row); !options.empty()) line += ", " + options;
  line += ": " + Outcome(row);
  // The time left is the plan's time scaled by the rows still to run, not measured: 600 s for 40
  // rows with 20 done leaves 300 s, "about 5 minutes left". Multiplying first keeps integer
  // division from losing the fraction per row. The last row gets no estimate.
  if (plan_.realTime.count() > 0 && plan_.rows > 0 && done_ < plan_.rows) {
    line += "; " + AboutHowLong(plan_.realTime * (plan_.rows - done_) / plan_.rows) + " left";
  }
  // No terminal: drawn_ stays false on this path, so End writes no control characters into a file
  // or pipe.
  if (!columns_) {
    out_ << kProgramName << ": " << line << '\n' << std::flush;
    return;
  }
  // Drawn over the line before: one column short of the edge, so that the
  // terminal never moves to the next line by itself.
  if (*columns_ > 1 && line.size() > *columns_ - 1) line.resize(*columns_ - 1);
  // Clearing to the end removes the tail of a longer earlier line. With no line break written, the
  // flush is what makes the line appear at once.
  out_ << kCarriageReturn << line << kClearToEnd << std::flush;
  drawn_ = true;
}

void ProgressLines::End() {
  // A second call, such as the destructor's after an explicit End, finds the flag cleared and
  // writes nothing.
  if (!drawn_) return;
  out_ << kCarriageReturn << kClearToEnd << std::flush;
  drawn_ = false;
}

}  // namespace kronvel::report
