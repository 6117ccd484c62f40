// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"
#include "report/runs/report_machines.h"

namespace kronvel::report {

// How the report was asked for: printed with it, and which rows it keeps.
struct ReportSettings {
  std::string programVersion;         // "2.4.0"
  std::string machine = "emulated";   // --machine: "emulated" or "host"
  std::vector<std::string> profiles;  // as asked for; empty: every profile
  bool failuresOnly = false;          // only the rows with a failed check
  bool strict = false;
  bool summaryOnly = false;  // the heading and the verdicts alone
};

// "; its RTC keeps UTC (/etc/adjtime says UTC)" for the computer itself, where
// its RTC's scale is known; empty for the emulated PC.
std::string RtcScaleWords(const Report& report);
// What every format calls a check that was not made: shown, not judged.
inline constexpr const char* kNotCheckedWord = "not checked";

// The verdicts per profile in words, an aligned table with one line per
// profile and test and the reasons of a failing row on lines of their own,
// then the passes and fails per profile and per check. No line is longer than
// `width` where words allow: text is broken between words, and where the
// table's lines do not fit it leaves out the values shown (the reasons under
// a failing row still say them), then names each profile above its rows.
inline constexpr std::size_t kTextWidth = 160;
std::string TextReport(const Report& report, const ReportSettings& settings = {},
                       std::size_t width = kTextWidth);

// One JSON document: the run's settings, the profiles with their traits and
// verdicts, every row and every verdict, and the counts
// (docs/report-format.md, docs/report.schema.json).
std::string JsonReport(const Report& report, const ReportSettings& settings = {});

// One self-contained XHTML-compatible page, with no script and no external
// resource: the profiles and their verdicts, the tests by profiles as a
// coloured grid, each cell's details on hover, the failures, and every row of
// every profile.
std::string HtmlReport(const Report& report, const ReportSettings& settings = {});

// One line per profile: its name, what it is and its traits.
std::string ProfileList(const std::vector<ReportMachine>& machines);

// "power-on", "DOS date on, Y2K off": what a row's options were.
std::string OptionsText(const ReportRow& row);

// The reasons of a row's checks, each said once for the clocks it concerns,
// with the true value: "RTC shows 1900-01-01, true 2000-01-01 00:00:10: ...".
std::vector<std::string> ReasonLines(const ReportRow& row);

}  // namespace kronvel::report
