// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Packed BCD as the chip and the firmware handle it. Kept apart from the clock
// layer's conversions: the machine must not depend on the program it runs.
namespace kronvel {

// Digit by digit, nibbles above 9 taken as they are (FFh gives 165), as the
// chip's counting logic sees a byte that is not valid BCD.
constexpr int BcdDigitsValue(uint8_t b) {
  return (b >> 4) * 10 + (b & 0x0F);
}

// Proper packed BCD of 0 to 99.
constexpr uint8_t ToPackedBcd(int value) {
  return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

}  // namespace kronvel
