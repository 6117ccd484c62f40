// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kronvel {

inline constexpr const char* kDosProgramName = "kronvel-dos";

// What kronvel-dos's command line asks for. Options come before the program;
// everything after the program's name is the program's own.
struct DosCommandLine {
  enum class Kind { kRun, kHelp, kVersion, kError };
  Kind kind = Kind::kRun;
  std::string error;  // one line, for kError

  std::optional<std::string> profile;
  std::optional<std::string> start;  // YYYY-MM-DDTHH:MM:SS, checked by the machine's settings
  std::optional<std::string> cmos;   // a file, or "none"
  bool trace = false;
  std::optional<uint64_t> maxInstructions;
  std::string keys;
  std::string program;
  std::vector<std::string> args;
};

DosCommandLine ReadDosCommandLine(const std::vector<std::string_view>& arguments);

std::string DosUsageText();

inline constexpr int kDosExitUsage = 2;

}  // namespace kronvel
