// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "pc/rtc_scale.h"

namespace kronvel {

// Where the RTC's scale came from, for the window's help and the report.
struct RtcScaleSource {
  RtcScale scale = RtcScale::kUtc;
  std::string from;  // "/etc/adjtime", "rtc-scale=local", "UTC: /etc/adjtime is absent"
};

// The scale as the usual RTC tool reads it: the third line of /etc/adjtime,
// "UTC" or "LOCAL"; UTC where the file or its third line is missing or says
// anything else.
RtcScaleSource ReadAdjtimeScale(const std::string& path = "/etc/adjtime");

}  // namespace kronvel
