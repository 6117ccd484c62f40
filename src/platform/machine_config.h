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

// What interrupt 1Ah function 00h reports in AL after midnight: a flag set to 1
// (early BIOSes) or the number of midnights passed (later ones).
enum class MidnightReport { kFlag, kCount };

// The Sunday in April on which the chip's daylight saving (DSE) goes from
// 01:59:59 to 03:00:00: the last (the MC146818A's data sheet) or the first
// (the later DS12887's). Both fall back on the last Sunday of October.
enum class DaylightSavingSpring { kLastSundayOfApril, kFirstSundayOfApril };

// Whether setting the DOS date or time also sets the CMOS clock: DOS 3.3 and
// later write the whole date-and-time record through the BIOS, earlier DOS
// versions only their own clock.
enum class DosVersion { kBefore3_3, k3_3OrLater };

// The environment variable that sets the emulated machine.
inline constexpr const char* kMachineVariable = "KRONVEL_MACHINE";

// The emulated machine's settings, from the environment variable KRONVEL_MACHINE:
// a comma-separated list of key=value.
struct MachineConfig {
  // Date and time of the RTC and DOS at power-on; unset means the host's local time now.
  std::optional<std::chrono::local_time<std::chrono::seconds>> start;
  CenturyMode century = CenturyMode::kRam;
  // The power manager's state at start; unset means no power manager installed.
  std::optional<uint8_t> power = 3;
  MidnightReport midnight = MidnightReport::kFlag;
  // Traits a machine profile chooses; the defaults are the AT's chip and a DOS
  // of the Windows 3.1 era.
  DaylightSavingSpring daylightSavingSpring = DaylightSavingSpring::kLastSundayOfApril;
  DosVersion dos = DosVersion::k3_3OrLater;

  // Faults, for tests and for trying the program on a troubled machine.
  bool updateFlagStuck = false;  // UIP reads 1 every time
  bool clockStopped = false;     // the RTC's oscillator is dead
  bool dosRefusesDates = false;  // every DOS set-date answers AL = FFh
  bool dosRefusesTimes = false;  // every DOS set-time answers AL = FFh
  // The power manager moves on by itself through the states 0, 2, 3 this often; 0: never.
  std::chrono::seconds powerCycle{0};
  // The power manager is unloaded this long after power-on, as if a user
  // removed the driver while the program runs; 0: never.
  std::chrono::seconds powerUnload{0};

  friend bool operator==(const MachineConfig&, const MachineConfig&) = default;
};

struct MachineConfigError {
  std::string message;  // one line naming the key and what it accepts
};

std::variant<MachineConfig, MachineConfigError> ParseMachineConfig(std::string_view text);

// KRONVEL_MACHINE as the environment holds it; unset or empty gives the defaults.
std::variant<MachineConfig, MachineConfigError> MachineConfigFromEnvironment();

// The host's local date and time now, to the second: the default `start`.
std::chrono::local_time<std::chrono::seconds> HostLocalNow();

}  // namespace kronvel
