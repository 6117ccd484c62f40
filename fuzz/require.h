// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>

namespace kronvel::fuzz {

// An invariant of the code under test; a broken one is a crash for the fuzzer to keep.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace kronvel::fuzz
