// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "emulated/cmos/cmos_state.h"
#include "emulated/machine_config.h"

namespace kronvel::model {

// The RTC's date and time bytes (BCD) and DOS's date after a start-up.
struct StartUpClocks {
  uint8_t century, year, month, day, hours, minutes, seconds;
  std::chrono::sys_days dos;
  // The self test's error: 162 where the configuration CRC (century at 37h)
  // does not match.
  uint16_t postError = 0;

  friend bool operator==(const StartUpClocks&, const StartUpClocks&) = default;
  std::string Text() const;
};

// What a machine switched off with `saved` for `off` shows after its start-up,
// worked out from the profile's rules apart from the machine: the chip's
// updates over the time off on the Gregorian calendar of 2000-2099 (which has
// the chip's leap rule), the century carried or not, the POST rule, the BIOS's
// repair when read, the DOS rule, the check of the configuration CRC. None for states the model does not cover: a
// chip not counting in BCD 24-hour form with no daylight saving, a date past
// the chip's 2100 leap day, an update ending within a millisecond after the
// power-on.
std::optional<StartUpClocks> ExpectedStartUp(const CmosState& saved, std::chrono::nanoseconds off,
                                             const MachineConfig& faults);

}  // namespace kronvel::model
