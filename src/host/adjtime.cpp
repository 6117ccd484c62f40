// SPDX-License-Identifier: MIT
#include "host/adjtime.h"

#include <fstream>

namespace kronvel {

// Keeps only the last of up to three lines read, trims its end and matches it exactly, pairing the
// scale with its reason.
RtcScaleSource ReadAdjtimeScale(const std::string& path) {
  std::ifstream file(path);
  if (!file) return {.scale = RtcScale::kUtc, .from = path + " is absent: UTC, as Linux keeps it"};
  std::string line;
  // The body is empty because each getline overwrites `line`.
  for (int i = 0; i < 3 && std::getline(file, line); ++i) {
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // Case counts: "LOCAL\r" matches once trimmed, "local" falls through to UTC.
  if (line == "LOCAL") return {.scale = RtcScale::kLocal, .from = path + " says LOCAL"};
  if (line == "UTC") return {.scale = RtcScale::kUtc, .from = path + " says UTC"};
  return {.scale = RtcScale::kUtc, .from = path + " names no scale: UTC, as Linux keeps it"};
}

}  // namespace kronvel
