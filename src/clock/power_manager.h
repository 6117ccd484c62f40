// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace kronvel {

// Check PowerInstalled first: the two state calls report no failure themselves.
bool PowerInstalled(Pc& pc);
uint8_t GetPowerState(Pc& pc);
void SetPowerState(Pc& pc, uint8_t state);

}  // namespace kronvel
