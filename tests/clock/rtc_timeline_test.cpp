// SPDX-License-Identifier: MIT
// The RTC's real time carried across a test by the updates the chip counted,
// against DOS's date and time: the day it falls on when one of the two has
// passed midnight and the other not, and the cases where DOS's time is taken.
#include "clock/rtc_timeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace kronvel {
namespace {

constexpr int Hms(int hours, int minutes, int seconds) {
  return hours * 3600 + minutes * 60 + seconds;
}

struct TimelineCase {
  const char* name;
  RtcTimeline timeline;
  int testSecondNow;  // what the RTC shows at the restore
  ClockDate dosDate;
  ClockTime dosTime;
  std::optional<ClockDate> date;  // none: DOS's time is taken
  ClockTime time;
};

void PrintTo(const TimelineCase& c, std::ostream* os) {
  *os << c.name;
}

class RealRtcTimeCase : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(RealRtcTimeCase, IsTheRealSecondMovedOnByTheChipsUpdates) {
  const TimelineCase& c = GetParam();
  const auto rtc = RealRtcTime(c.timeline, c.testSecondNow, c.dosDate, c.dosTime);
  ASSERT_EQ(rtc.has_value(), c.date.has_value());
  if (!rtc) return;
  EXPECT_EQ(rtc->date, *c.date);
  EXPECT_EQ(rtc->time, c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealRtcTimeCase,
    ::testing::Values(
        // 75 updates: the test's minute and its midnight, 15 s past it.
        TimelineCase{.name = "AcrossTheTestsMidnight",
                     .timeline = {.realSecond = Hms(10, 0, 0), .testSecond = Hms(23, 59, 0)},
                     .testSecondNow = Hms(0, 0, 15),
                     .dosDate = {2026, 6, 15},
                     .dosTime = {.Hour = 10, .Minute = 1, .Second = 14, .Hundredths = 40},
                     .date = ClockDate{2026, 6, 15},
                     .time = {.Hour = 10, .Minute = 1, .Second = 15, .Hundredths = 0}},
        // The chip has passed the real midnight; DOS, a fraction behind, not yet.
        TimelineCase{.name = "TheRtcPastMidnightDosNot",
                     .timeline = {.realSecond = Hms(23, 59, 30), .testSecond = Hms(23, 59, 0)},
                     .testSecondNow = Hms(23, 59, 30),
                     .dosDate = {2026, 12, 31},
                     .dosTime = {.Hour = 23, .Minute = 59, .Second = 59, .Hundredths = 70},
                     .date = ClockDate{2027, 1, 1},
                     .time = {.Hour = 0, .Minute = 0, .Second = 0, .Hundredths = 0}},
        // DOS's boot count was rounded up past the chip's midnight.
        TimelineCase{.name = "DosPastMidnightTheRtcNot",
                     .timeline = {.realSecond = Hms(23, 59, 0), .testSecond = Hms(23, 59, 0)},
                     .testSecondNow = Hms(23, 59, 59),
                     .dosDate = {2000, 3, 1},
                     .dosTime = {.Hour = 0, .Minute = 0, .Second = 0, .Hundredths = 2},
                     .date = ClockDate{2000, 2, 29},
                     .time = {.Hour = 23, .Minute = 59, .Second = 59, .Hundredths = 0}},
        // Days of updates count modulo a day; DOS gives the date.
        TimelineCase{.name = "ATestOfTwoDays",
                     .timeline = {.realSecond = Hms(22, 0, 0), .testSecond = Hms(23, 59, 57)},
                     .testSecondNow = Hms(23, 59, 57),
                     .dosDate = {2026, 6, 17},
                     .dosTime = {.Hour = 22, .Minute = 0, .Second = 0, .Hundredths = 0},
                     .date = ClockDate{2026, 6, 17},
                     .time = {.Hour = 22, .Minute = 0, .Second = 0, .Hundredths = 0}},
        // Another program set the RTC during the test: its count means nothing.
        TimelineCase{.name = "SetByAnotherProgram",
                     .timeline = {.realSecond = Hms(10, 0, 0), .testSecond = Hms(23, 59, 0)},
                     .testSecondNow = Hms(12, 0, 0),
                     .dosDate = {2026, 6, 15},
                     .dosTime = {.Hour = 10, .Minute = 0, .Second = 30, .Hundredths = 0},
                     .date = std::nullopt,
                     .time = {}},
        TimelineCase{.name = "ThreeSecondsFromDos",
                     .timeline = {.realSecond = Hms(10, 0, 0), .testSecond = Hms(23, 59, 0)},
                     .testSecondNow = Hms(23, 59, 33),
                     .dosDate = {2026, 6, 15},
                     .dosTime = {.Hour = 10, .Minute = 0, .Second = 30, .Hundredths = 0},
                     .date = std::nullopt,
                     .time = {}}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel
