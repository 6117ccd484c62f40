// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>

namespace kronvel::report {

// The columns of the terminal that `fd` is: the terminal's own size, else
// the COLUMNS variable; nothing when `fd` is no terminal or neither says.
std::optional<std::size_t> TerminalColumns(int fd);

}  // namespace kronvel::report
