// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace kronvel {

// The time scale an RTC keeps: local time, as on a PC of the era and a PC
// that also boots DOS or Windows, or UTC, as Linux keeps it by default.
enum class RtcScale { kLocal, kUtc };

// "UTC" or "local time", as the window and the report say it.
constexpr std::string_view RtcScaleText(RtcScale scale) {
  return scale == RtcScale::kUtc ? "UTC" : "local time";
}

// "utc" or "local": the setting's word and the report's key.
constexpr std::string_view RtcScaleKey(RtcScale scale) {
  return scale == RtcScale::kUtc ? "utc" : "local";
}

}  // namespace kronvel
