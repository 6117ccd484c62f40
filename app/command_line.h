// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kronvel {

// What the command line asks of kronvel2 before any window: its help, its
// version, or a start. An argument starting with "-" that is neither these
// nor one of the window framework's own options is refused; anything else is
// the start's (the single "A" for the automatic start, all else a normal one).
struct CommandLineRequest {
  // kRepairHost: put back what a test on the computer itself left unfinished,
  // set a stopped RTC going, and exit.
  enum class Kind { kStart, kHelp, kVersion, kRepairHost, kUnknownOption };
  Kind kind = Kind::kStart;
  std::string unknown;  // the refused argument
};

CommandLineRequest ReadCommandLine(const std::vector<std::string_view>& arguments);

// The text --help prints; `version` for --version.
std::string UsageText();
std::string VersionText();

// One line, for stderr.
std::string UnknownOptionMessage(std::string_view argument);

inline constexpr int kUnknownOptionExitCode = 2;

}  // namespace kronvel
