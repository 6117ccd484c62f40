#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kronvel {

// Whether the century byte at CMOS 32h is plain RAM (the classic chip) or
// carried on by the chipset at the rollover from 99 to 00.
enum class CenturyMode { kRam, kChip };

// The emulated machine's settings, from the environment variable KRONVEL_MACHINE:
// a comma-separated list of key=value.
struct MachineConfig {
  // Date and time of the RTC and DOS at power-on; unset means the host's local time now.
  std::optional<std::chrono::local_time<std::chrono::seconds>> start;
  CenturyMode century = CenturyMode::kRam;
  // The power manager's state at start; unset means no power manager installed.
  std::optional<uint8_t> power = 3;
  // (further settings, e.g. faults, are added here)
};

struct MachineConfigError {
  std::string message;  // one line naming the key and what it accepts
};

std::variant<MachineConfig, MachineConfigError> ParseMachineConfig(std::string_view text);

}  // namespace kronvel
