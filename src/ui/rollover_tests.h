// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "clock/clock_types.h"

namespace kronvel {

// The rollover tests in the order of their list: each writes its date and a
// time just before midnight, so the clocks pass into the critical day.
struct RolloverTest {
  std::string_view caption;
  ClockDate date;
};

inline constexpr std::array<RolloverTest, 7> kRolloverTests{{
    {"Test 1999->2000", {1999, 12, 31}},
    {"Test 2000 Leap Year", {2000, 2, 28}},
    {"Test 2000->2001", {2000, 12, 31}},
    {"Test 2001->2002", {2001, 12, 31}},
    {"Test 2002->2003", {2002, 12, 31}},
    {"Test 2003->2004", {2003, 12, 31}},
    {"Test 2004 Leap Year", {2004, 2, 28}},
}};

// The seconds before midnight that a test starts at, in the order of their list.
inline constexpr std::array<std::string_view, 7> kSecondsOutItems{"60", "30", "20", "10",
                                                                  "8",  "5",  "3"};

inline constexpr int kDefaultTestItem = 0;        // "Test 1999->2000"
inline constexpr int kDefaultSecondsOutItem = 3;  // "10"

// A minute has 60 seconds; more seconds out than that start at 23:59:00.
inline constexpr int kSecondsPerMinute = 60;
inline constexpr ClockTime kTestTimeAtPaint{23, 59, 50, 0};

}  // namespace kronvel
