// SPDX-License-Identifier: MIT
#include "ui/cell_text.h"

#include <algorithm>
#include <charconv>

namespace kronvel {

// Turns the value into digits in a scratch array first, since the number of zeros in front depends
// on how many digits there are.
CellText& CellText::Append(unsigned value, int width) {
  std::array<char, 16> digits;
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  const size_t count = static_cast<size_t>(end - digits.data());
  // Value 7 at width 2 has one digit and gets one zero; 165 has three and gets none.
  const size_t padding = width > 0 && static_cast<size_t>(width) > count ? width - count : 0;
  std::fill_n(buffer_.data() + size_, padding, '0');
  std::copy(digits.data(), end, buffer_.data() + size_ + padding);
  size_ += padding + count;
  return *this;
}

}  // namespace kronvel
