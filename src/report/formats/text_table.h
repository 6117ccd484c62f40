// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kronvel::report {

// Rows of cells as lines with every column starting at the same place, two
// spaces apart; the last column is not padded and no line ends in spaces.
std::string AlignedTable(const std::vector<std::vector<std::string>>& rows);

// `text` after `indent` spaces, broken between words into lines of at most
// `width` columns, each further line indented by `hanging` spaces; a word
// longer than a line stands alone on its line. Every line ends in '\n'.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t hanging,
                    std::size_t width);

}  // namespace kronvel::report
