#pragma once

#include <string>
#include <vector>

namespace kronvel::report {

// Rows of cells as lines with every column starting at the same place, two
// spaces apart; the last column is not padded and no line ends in spaces.
std::string AlignedTable(const std::vector<std::vector<std::string>>& rows);

}  // namespace kronvel::report
