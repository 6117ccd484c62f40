// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kronvel::report {

inline constexpr const char* kProgramName = "kronvel-report";

enum class Format { kText, kJson, kHtml };

// What --width takes.
inline constexpr std::size_t kMinTextWidth = 40;
inline constexpr std::size_t kMaxTextWidth = 10000;

// What the command line asks for.
struct ReportOptions {
  Format format = Format::kText;
  QString output;                     // empty or "-": standard output
  std::vector<std::string> profiles;  // each named once, in the order given; empty: all
  bool host = false;                  // --machine host: the computer itself, not the profiles
  bool repair = false;  // --repair (with --machine host): put back what a test left, and exit
  bool strict = false;
  bool failuresOnly = false;  // only the rows with a failed check
  bool summaryOnly = false;   // the heading and the verdicts alone
  // --width: the text's columns; none: the terminal's, else the text's default.
  std::optional<std::size_t> width;
  bool listProfiles = false;
  bool help = false;
  bool version = false;
};

struct OptionError {
  std::string message;  // one line naming the option or profile and what is accepted
};

// `arguments` without the program's name.
std::variant<ReportOptions, OptionError> ParseReportOptions(const QStringList& arguments);

// The --help text, from the same table of options as the parser.
std::string HelpText();

// The exit codes.
inline constexpr int kExitReported = 0;    // whatever the verdicts, unless --strict
inline constexpr int kExitStrictFail = 1;  // --strict and a check failed
inline constexpr int kExitBadOption = 2;   // nothing was run
inline constexpr int kExitNotWritten = 3;  // the report could not be written

}  // namespace kronvel::report
