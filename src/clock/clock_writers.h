// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "clock/clock_types.h"
#include "pc/pc.h"

namespace kronvel {

// Each returns AL as the service leaves it; no caller needs it.
uint8_t SetBiosDate(Pc& pc, ClockDate date);
uint8_t SetBiosTime(Pc& pc, ClockTime time);
uint8_t SetDosDate(Pc& pc, ClockDate date);
uint8_t SetDosTime(Pc& pc, ClockTime time);

// Copies the DOS time of day into the RTC through the BIOS.
void SyncRtcTimeFromDos(Pc& pc);

}  // namespace kronvel
