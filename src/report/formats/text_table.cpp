// SPDX-License-Identifier: MIT
#include "report/formats/text_table.h"

#include <algorithm>

namespace kronvel::report {

// Works in two passes: the first finds each column's widest cell, the second pads the cells to it.
std::string AlignedTable(const std::vector<std::vector<std::string>>& rows) {
  constexpr std::size_t kGap = 2;
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length: the widths grow to the longest row, and a shorter one ends at its
    // own last cell.
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t col = 0; col < row.size(); ++col) {
      widths[col] = std::max(widths[col], row[col].size());
    }
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t col = 0; col < row.size(); ++col) {
      line += row[col];
      if (col + 1 < row.size()) line.append(widths[col] - row[col].size() + kGap, ' ');
    }
    // Empty last cells leave padding behind. On a line of spaces alone the search gives npos, and
    // npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text;
}

}  // namespace kronvel::report

namespace kronvel::report {

std::string Wrapped(std::string_view text, std::size_t indent, std::size_t hanging,
                    std::size_t width) {
  std::string wrapped;
  std::string line(indent, ' ');
  std::size_t lineStart = indent;  // where the line's words begin
  std::size_t at = 0;
  while (at < text.size()) {
    // A word with the spaces before it, kept as they are unless the line breaks there.
    const std::size_t wordStart = std::min(text.find_first_not_of(' ', at), text.size());
    const std::size_t end = std::min(text.find(' ', wordStart), text.size());
    const std::string_view gap = text.substr(at, wordStart - at);
    const std::string_view word = text.substr(wordStart, end - wordStart);
    at = end;
    if (word.empty()) break;
    // Breaks only after a word has been placed, so an overlong word never leaves an empty line
    // before it. At width 10, "aaaa bbbb cc" breaks before "cc": 9 + 1 + 2 = 12.
    if (line.size() > lineStart && line.size() + gap.size() + word.size() > width) {
      wrapped += line + '\n';
      line.assign(hanging, ' ');
      lineStart = hanging;
    } else if (line.size() > lineStart) {
      line += gap;
    }
    line += word;
  }
  return wrapped + line + '\n';
}

}  // namespace kronvel::report
