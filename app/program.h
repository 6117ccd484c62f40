// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "ui/main_window.h"

namespace kronvel {

// The whole program, from the machine's setting to the end of the message
// loop; returns its exit code. `shown`, when given, is called once the main
// window is shown (a test's way in to the running program).
int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& shown = {});

}  // namespace kronvel
