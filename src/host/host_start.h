// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "host/adjtime.h"
#include "host/host_pc.h"
#include "host/linux_devices.h"

namespace kronvel {

// The host machine as both programs start it: the devices opened, the RTC's
// scale chosen (the setting, else /etc/adjtime), the record of a test that
// never finished put back, and whether the chip was found stopped.
struct HostStarted {
  std::unique_ptr<HostPc> pc;
  RtcScaleSource scale;
  std::optional<std::string> repaired;  // one line: what the record put back
  bool chipStopped = false;
};

std::variant<HostStarted, HostRefused> StartHost(bool systemClockWritable,
                                                 std::optional<RtcScale> scaleSetting,
                                                 const LinuxDevicePaths& paths = {});

// The scale the setting names, or /etc/adjtime's.
RtcScaleSource ChosenRtcScale(std::optional<RtcScale> setting,
                              const std::string& adjtime = "/etc/adjtime");

// A chip found stopped, in one line, and what sets it going.
std::string ChipStoppedLine(std::string_view repairCommand);

}  // namespace kronvel
