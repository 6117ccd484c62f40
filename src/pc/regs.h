// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kronvel {

// The register set of a software interrupt: the four general registers with
// their byte halves, and the carry flag that services use to report failure.
struct Regs {
  // The four words are the only storage for the general registers; the byte accessors work on them
  // in place, so with ax at 1234h ah() is 12h, and setAh(0x02) makes ax 0234h.
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  bool carry = false;

  constexpr uint8_t ah() const { return High(ax); }
  constexpr uint8_t al() const { return Low(ax); }
  constexpr uint8_t bh() const { return High(bx); }
  constexpr uint8_t bl() const { return Low(bx); }
  constexpr uint8_t ch() const { return High(cx); }
  constexpr uint8_t cl() const { return Low(cx); }
  constexpr uint8_t dh() const { return High(dx); }
  constexpr uint8_t dl() const { return Low(dx); }

  constexpr void setAh(uint8_t v) { SetHigh(ax, v); }
  constexpr void setAl(uint8_t v) { SetLow(ax, v); }
  constexpr void setBh(uint8_t v) { SetHigh(bx, v); }
  constexpr void setBl(uint8_t v) { SetLow(bx, v); }
  constexpr void setCh(uint8_t v) { SetHigh(cx, v); }
  constexpr void setCl(uint8_t v) { SetLow(cx, v); }
  constexpr void setDh(uint8_t v) { SetHigh(dx, v); }
  constexpr void setDl(uint8_t v) { SetLow(dx, v); }

  // The carry takes part too: two sets that differ only in it are unequal.
  friend constexpr bool operator==(const Regs&, const Regs&) = default;

 private:
  static constexpr uint8_t High(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
  static constexpr uint8_t Low(uint16_t r) { return static_cast<uint8_t>(r & 0xFF); }
  static constexpr void SetHigh(uint16_t& r, uint8_t v) {
    // The shift is done in int, so the bits of v are not lost off the top of a byte, and the mask
    // keeps the low half: 1234h with v at 56h gives 5634h.
    r = static_cast<uint16_t>((r & 0x00FF) | (v << 8));
  }
  static constexpr void SetLow(uint16_t& r, uint8_t v) {
    r = static_cast<uint16_t>((r & 0xFF00) | v);
  }
};

}  // namespace kronvel
