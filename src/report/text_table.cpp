/*
 * Lays out rows of cells in two passes: the first finds each column's widest cell in bytes, the
 * second pads every cell but a row's last to that width plus the gap. Rows may differ in length.
 */
#include "report/text_table.h"

#include <algorithm>

namespace kronvel::report {

std::string AlignedTable(const std::vector<std::vector<std::string>>& rows) {
  constexpr std::size_t kGap = 2;
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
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
    // On a line of spaces only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text;
}

}  // namespace kronvel::report
