// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kronvel {

// The texts of the grid cells. Values are taken without sign and never
// checked: a decoded BCD byte may reach 165 and is written in full.
//
// Eighteen cells are written every second and most keep their text, so each
// text is built in a buffer on the stack and handed to the grid as Latin-1:
// the grid compares it with what the cell shows and makes a QString only for a
// cell that changes. (printf-style formatting, and a QString for every cell,
// cost more than all the clock reads of a tick together.)
class CellText {
 public:
  QLatin1StringView View() const { return QLatin1StringView(buffer_.data(), size_); }
  std::string_view Text() const { return {buffer_.data(), size_}; }

  // Appends `value` in decimal, zero-padded to at least `width` digits. Out of
  // line: one copy of the digit code for all eighteen cells keeps a tick's code
  // small, and a tick runs on caches that the paint before it has filled.
  CellText& Append(unsigned value, int width);

 private:
  // Room for two zero-padded numbers of any unsigned width side by side.
  std::array<char, 2 * 16> buffer_;
  size_t size_ = 0;
};

// At least two digits: 7 gives "07", 165 gives "165".
inline CellText TwoDigits(unsigned value) {
  return CellText().Append(value, 2);
}

// At least four digits: 99 gives "0099".
inline CellText FourDigits(unsigned value) {
  return CellText().Append(value, 4);
}

// A count, as many digits as it has: 0 gives "0".
inline CellText Count(unsigned value) {
  return CellText().Append(value, 1);
}

// The RTC year cell: century and year within it, each by the two-digit rule,
// side by side (19 and 99 give "1999", 19 and 165 give "19165").
inline CellText RtcYearText(uint8_t century, uint8_t year) {
  return CellText().Append(century, 2).Append(year, 2);
}

}  // namespace kronvel
