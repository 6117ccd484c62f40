// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "emulated/cpu/dos_memory_blocks.h"
#include "emulated/cpu/guest_memory.h"

namespace kronvel::dos {

// The longest command tail the program segment prefix holds (80h-FFh with its
// length byte and closing CR).
inline constexpr size_t kLongestCommandTail = 126;
// The largest .COM image: one segment less the prefix and the first stack word.
inline constexpr size_t kLargestComImage = 0xFF00;

// Where a loaded program starts.
struct LoadedProgram {
  uint16_t psp = 0;  // DS and ES at the start
  uint16_t cs = 0;
  uint16_t ip = 0;
  uint16_t ss = 0;
  uint16_t sp = 0;
};

struct LoadError {
  std::string message;  // one line: what is wrong with the image
};

// Loads a program as DOS's EXEC does: an image that starts with "MZ" (or "ZM")
// is an .EXE, relocated to its load segment; any other is a .COM, loaded at
// 100h of its segment. Either gets a program segment prefix with `tail` (the
// arguments as typed, each after a space) and an environment block naming
// the program. The image is untrusted: every field is checked against the
// image and the memory, and nothing outside the program's own block is
// written but the prefix and the environment.
std::variant<LoadedProgram, LoadError> LoadDosProgram(GuestMemory& memory, DosMemoryBlocks& blocks,
                                                      std::span<const uint8_t> image,
                                                      std::string_view tail,
                                                      std::string_view programName);

}  // namespace kronvel::dos
