// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kronvel {

// Packed BCD as the clock chip and the BIOS use it. Both conversions are total:
// nibbles above 9 are taken as they are (FFh decodes to 165), and the encoder
// works on the low byte of its argument with the tens wrapping modulo 16.
constexpr uint8_t BcdToBin(uint8_t b) {
  return static_cast<uint8_t>((b >> 4) * 10 + (b & 0x0F));
}

constexpr uint8_t BinToBcd(uint16_t value) {
  const unsigned v = value & 0xFF;
  return static_cast<uint8_t>((((v / 10) & 0x0F) << 4) + v % 10);
}

}  // namespace kronvel
