// SPDX-License-Identifier: MIT
#pragma once

#include <fstream>
#include <string>

namespace kronvel::testing {

// The virtual PC's kernel command line carries this word; the programs that
// set a real RTC and system clock run nowhere else.
inline constexpr const char* kVmMarker = "kronvel.vm=1";

inline bool InsideTestVm() {
  std::ifstream file("/proc/cmdline");
  std::string line;
  std::getline(file, line);
  return line.find(kVmMarker) != std::string::npos;
}

}  // namespace kronvel::testing
