// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

#include "clock/clock_types.h"

namespace kronvel {

// Readable failure messages in GoogleTest.
inline void PrintTo(const ClockDate& d, std::ostream* os) {
  *os << d.Year << '-' << +d.Month << '-' << +d.Day;
}

inline void PrintTo(const ClockTime& t, std::ostream* os) {
  *os << +t.Hour << ':' << +t.Minute << ':' << +t.Second << '.' << +t.Hundredths;
}

}  // namespace kronvel
