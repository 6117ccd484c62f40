// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace kronvel {

// Two-digit years below this belong to the 2000s, the rest to the 1900s.
inline constexpr uint8_t kFirstYearOf1900s = 80;
inline constexpr uint8_t kCentury1900s = 19;
inline constexpr uint8_t kCentury2000s = 20;

// The century the RTC's century byte should hold for the decoded year within
// the century, or nothing when `century` already is that one.
constexpr std::optional<uint8_t> CorrectedCentury(uint8_t year, uint8_t century) {
  const uint8_t wanted = year < kFirstYearOf1900s ? kCentury2000s : kCentury1900s;
  if (century == wanted) return std::nullopt;
  return wanted;
}

}  // namespace kronvel
