// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kronvel {

// The CRC the line with its century at 37h keeps of its configuration bytes
// 10h-31h at 32h-33h. Its maker's algorithm is not public: this is CRC-16
// (polynomial 8005h, bits reflected, from 0), a stand-in that, like the
// original and unlike a sum, changes with every byte's value and place.
// `byteAt` gives the CMOS byte at an index.
template <typename ByteAt>
constexpr uint16_t ConfigCrc(ByteAt byteAt) {
  constexpr uint16_t kPolynomialReflected = 0xA001;
  constexpr unsigned kFirst = 0x10;
  constexpr unsigned kLast = 0x31;
  uint16_t crc = 0;
  for (unsigned index = kFirst; index <= kLast; ++index) {
    crc ^= byteAt(static_cast<uint8_t>(index));
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ kPolynomialReflected)
                           : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

}  // namespace kronvel
