// SPDX-License-Identifier: MIT
#pragma once

#include "clock/clock_types.h"
#include "pc/pc.h"

namespace kronvel {

// DOS date and time (INT 21h), stored as DOS reports them.
void GetDosDate(Pc& pc, ClockDate& date);
void GetDosTime(Pc& pc, ClockTime& time);

// The RTC as the BIOS reports it (INT 1Ah), BCD-decoded; the carry flag is not examined.
void GetBiosDate(Pc& pc, ClockDate& date);
void GetBiosTime(Pc& pc, ClockTime& time);

}  // namespace kronvel
