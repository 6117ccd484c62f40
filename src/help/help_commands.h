// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kronvel {

// Commands of the help call, with the numbers programs have always sent them as.
// Open the topic whose context number is the call's data.
inline constexpr uint32_t kHelpContext = 0x0001;
// Open the file at its contents topic; the data is unused (0).
inline constexpr uint32_t kHelpContents = 0x0003;
// Run a help macro; the data is the address of its zero-terminated UTF-8 text.
inline constexpr uint32_t kHelpCommand = 0x0102;

// What the help call returns when it has done what it was asked; failure is 0.
inline constexpr int kHelpDone = 1;
inline constexpr int kHelpFailed = 0;

}  // namespace kronvel
