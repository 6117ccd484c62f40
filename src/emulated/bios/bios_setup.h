// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "emulated/machine_traits.h"

namespace kronvel {

// The BIOS's setup screen: the date and time a user types into the RTC. Some
// machines' setup would not take every date; this says what it answers.
// Empty when the machine takes `date`; otherwise the setup's message, one line.
std::optional<std::string> BiosSetupRefusal(const MachineTraits& traits,
                                            std::chrono::year_month_day date);

}  // namespace kronvel
