// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>

namespace kronvel {

// What the box says when a start finds another kronvel2 on its CMOS file and
// cannot bring that one's window to the front: `message` (the one line that
// standard error gets, with its settings), led by what a desktop user can do.
// `runtimeFolder`: whether this session has the runtime folder
// (XDG_RUNTIME_DIR) through which a start asks the running program.
QString SecondStartRefusal(const std::string& message, bool runtimeFolder);

}  // namespace kronvel
