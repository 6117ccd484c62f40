#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace kronvel {

// The update-in-progress wait polls register A at most this many times; a clock
// stuck in its update is then accessed all the same.
inline constexpr int kRtcUpdateWaitPolls = 0x4000;

// Reads a register through the index and data ports, BCD-decoded.
uint8_t ReadRtcRegister(Pc& pc, uint8_t index);
// Writes a plain number to a register, BCD-encoded.
void WriteRtcRegister(Pc& pc, uint8_t index, uint8_t value);
// Reads the data port as it stands, with whatever register was selected last.
uint8_t ReadRtcDataPort(Pc& pc);

}  // namespace kronvel
