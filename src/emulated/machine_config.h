// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "emulated/machine_profiles.h"
#include "emulated/machine_traits.h"
#include "pc/rtc_scale.h"

namespace kronvel {

// The environment variable that sets the emulated machine.
inline constexpr const char* kMachineVariable = "KRONVEL_MACHINE";

// Which machine the program runs on: its own emulated PC, or the computer
// itself (its RTC and system clock).
enum class MachineKind { kEmulated, kHost };

// The emulated machine's settings, from the environment variable KRONVEL_MACHINE:
// a comma-separated list of key=value.
struct MachineConfig {
  MachineKind machine = MachineKind::kEmulated;
  // On the host: whether DOS's set services may set the system clock.
  bool systemClockWritable = false;
  // On the host: the scale the RTC keeps; unset: as /etc/adjtime says.
  std::optional<RtcScale> rtcScale;

  // Date and time of the RTC and DOS at power-on; unset means the host's local time now.
  // With a CMOS file the file keeps it from then on.
  std::optional<std::chrono::local_time<std::chrono::seconds>> start;
  // The CMOS file the machine keeps its battery-backed state in; empty: none,
  // a machine that forgets everything when the program ends. Only the program's
  // environment gives a default file (see DefaultCmosFile).
  std::string cmosFile;

  // The machine: a row of kMachineProfiles, single traits overriding it. Unset
  // means the machine the CMOS file holds, or the default profile.
  const MachineProfile* profile = nullptr;
  std::optional<CenturyMode> century;
  std::optional<PostRule> post;
  std::optional<MidnightReport> midnight;
  std::optional<DosBootRule> dosBoot;
  std::optional<DaylightSavingSpring> daylightSavingSpring;
  std::optional<DosVersion> dos;
  std::optional<BiosDateRead> biosDateRead;
  std::optional<DosMidnight> dosMidnight;
  std::optional<SetupYears> setupYears;
  std::optional<SetupEpoch> setupEpoch;

  // The power manager's state at start; unset means no power manager installed.
  std::optional<uint8_t> power = 3;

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

// KRONVEL_MACHINE as the environment holds it; unset or empty gives the
// defaults, and with no `cmos=` the default CMOS file.
std::variant<MachineConfig, MachineConfigError> MachineConfigFromEnvironment();

// $XDG_STATE_HOME/kronvel/cmos, or ~/.local/state/kronvel/cmos when that is
// unset or not absolute; empty when neither variable gives a folder.
std::string DefaultCmosFile();

// The machine's traits: `base` (the CMOS file's machine, or the default
// profile's), replaced by the profile `config` names, with its single keys over that.
MachineTraits ResolveTraits(const MachineConfig& config, const MachineTraits& base);

// The host's local date and time now, to the second: the default `start`.
std::chrono::local_time<std::chrono::seconds> HostLocalNow();

}  // namespace kronvel
