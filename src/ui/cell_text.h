#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace kronvel {

// The texts of the grid cells. Values are taken without sign and never
// checked: a decoded BCD byte may reach 165 and is written in full.
//
// Eighteen cells are written every second, so each text is built in a stack
// buffer and becomes a QString in one step: printf-style formatting cost more
// than all the clock reads of a tick together.

namespace cell_text_detail {

// Room for two zero-padded numbers of any unsigned width side by side.
using Buffer = std::array<char, 2 * 16>;

// Appends `value` in decimal, zero-padded to at least `width` digits.
inline char* AppendPadded(char* out, unsigned value, int width) {
  std::array<char, 16> digits;
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  const int count = static_cast<int>(end - digits.data());
  out = std::fill_n(out, std::max(0, width - count), '0');
  return std::copy(digits.data(), end, out);
}

inline QString Text(const Buffer& buffer, const char* end) {
  return QString::fromLatin1(buffer.data(), end - buffer.data());
}

}  // namespace cell_text_detail

// At least two digits: 7 gives "07", 165 gives "165".
inline QString TwoDigits(unsigned value) {
  cell_text_detail::Buffer buffer;
  return cell_text_detail::Text(buffer, cell_text_detail::AppendPadded(buffer.data(), value, 2));
}

// At least four digits: 99 gives "0099".
inline QString FourDigits(unsigned value) {
  cell_text_detail::Buffer buffer;
  return cell_text_detail::Text(buffer, cell_text_detail::AppendPadded(buffer.data(), value, 4));
}

// The RTC year cell: century and year within it, each by the two-digit rule,
// side by side (19 and 99 give "1999", 19 and 165 give "19165").
inline QString RtcYearText(uint8_t century, uint8_t year) {
  cell_text_detail::Buffer buffer;
  char* end = cell_text_detail::AppendPadded(buffer.data(), century, 2);
  return cell_text_detail::Text(buffer, cell_text_detail::AppendPadded(end, year, 2));
}

}  // namespace kronvel
