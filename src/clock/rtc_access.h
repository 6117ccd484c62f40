// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "pc/pc.h"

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

// Registers as the chip holds them, not decoded, read one after another after
// a single update-in-progress wait, so that all are of the same second. None
// of them may be register C, whose read clears its flags.
void ReadRtcBytes(Pc& pc, std::span<const uint8_t> indices, std::span<uint8_t> bytes);
// Writes registers as they are given, with the updates held by SET meanwhile;
// register B, if among them, is written last, as given.
void WriteRtcBytes(Pc& pc, std::span<const uint8_t> indices, std::span<const uint8_t> bytes);

}  // namespace kronvel
