// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "host/host_devices.h"

namespace kronvel {

// Where the computer's clocks are reached; a test points these at files of
// its own to see each refusal.
struct LinuxDevicePaths {
  std::string port = "/dev/port";
  std::string rtc = "/dev/rtc0";
  std::string status = "/proc/self/status";  // the process's capabilities
};

// The local time of a system clock reading, by the process's time zone (TZ):
// UTC plus the zone's offset at that instant.
LocalNanoseconds LocalTimeOf(std::chrono::sys_time<std::chrono::nanoseconds> utc);
// How every refusal starts: the setting that asked for the computer itself.
inline constexpr std::string_view kHostRefusalPrefix = "KRONVEL_MACHINE: machine=host: ";

struct HostRefused {
  std::string message;  // one line: the file or capability, and how to grant it
};

// The real computer's devices: /dev/port for the ports (CAP_SYS_RAWIO and
// read/write access), /dev/rtc0 for the kernel's RTC driver (read/write
// access), and with `systemClockWritable` CAP_SYS_TIME for the system clock.
// Refused, with nothing opened or written, when any of it is missing, and on
// anything but an x86 PC running Linux.
std::variant<std::unique_ptr<HostDevices>, HostRefused> OpenLinuxDevices(
    bool systemClockWritable, const LinuxDevicePaths& paths = {});

}  // namespace kronvel
