// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace kronvel {

// Calls a service with its function number in AH and the given registers.
inline Regs CallService(Pc& pc, uint8_t vector, uint8_t function, Regs regs = {}) {
  regs.setAh(function);
  pc.intr(vector, regs);
  return regs;
}

}  // namespace kronvel
