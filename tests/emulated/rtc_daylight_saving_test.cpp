// SPDX-License-Identifier: MIT
// Daylight saving (register B's DSE): the spring and autumn changes, the spring
// Sunday that the chip's model gives, and a year with DSE off.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "emulated_machine.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr uint8_t kBcd24WithDse = rtc::kRegB24Hour | rtc::kRegBDaylightSaving;

struct ChangeCase {
  const char* name;
  const char* start;  // 10 s before the changeover, on the Sunday named
  DaylightSavingSpring spring;
  bool daylightSaving;
  nanoseconds after;  // since power-on
  uint8_t hours, minutes, seconds;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class DaylightSaving : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DaylightSaving, ChangesTheHourOnItsSundaysOnly) {
  const ChangeCase& c = GetParam();
  MachineConfig config = Settings(std::string{"start="} + c.start);
  config.daylightSavingSpring = c.spring;
  EmulatedMachine m{config};
  if (c.daylightSaving) m.Write(rtc::kRegB, kBcd24WithDse);
  m.At(c.after);
  EXPECT_EQ(m.Read(rtc::kHours), c.hours);
  EXPECT_EQ(m.Read(rtc::kMinutes), c.minutes);
  EXPECT_EQ(m.Read(rtc::kSeconds), c.seconds);
}

constexpr auto kLast = DaylightSavingSpring::kLastSundayOfApril;    // MC146818A
constexpr auto kFirst = DaylightSavingSpring::kFirstSundayOfApril;  // DS12887

// 1999: 4 and 25 April and 31 October are Sundays.
INSTANTIATE_TEST_SUITE_P(
    Sundays, DaylightSaving,
    ::testing::Values(
        ChangeCase{"LastSundayOfAprilBeforeTheChange", "1999-04-25T01:59:50", kLast, true,
                   9s + 500ms, 0x01, 0x59, 0x59},
        ChangeCase{"LastSundayOfAprilSpringsForward", "1999-04-25T01:59:50", kLast, true, 10s, 0x03,
                   0x00, 0x00},
        ChangeCase{"FirstSundayOfAprilIsNoChangeOnAnMc146818a", "1999-04-04T01:59:50", kLast, true,
                   10s, 0x02, 0x00, 0x00},
        ChangeCase{"FirstSundayOfAprilSpringsForwardOnADs12887", "1999-04-04T01:59:50", kFirst,
                   true, 10s, 0x03, 0x00, 0x00},
        ChangeCase{"LastSundayOfAprilIsNoChangeOnADs12887", "1999-04-25T01:59:50", kFirst, true,
                   10s, 0x02, 0x00, 0x00},
        ChangeCase{"AMondayIsNoChange", "1999-04-26T01:59:50", kLast, true, 10s, 0x02, 0x00, 0x00},
        ChangeCase{"LastSundayOfOctoberFallsBack", "1999-10-31T01:59:50", kLast, true, 10s, 0x01,
                   0x00, 0x00},
        ChangeCase{"TheRepeatedHourGoesOnToTwo", "1999-10-31T01:59:50", kLast, true, 10s + 1h, 0x02,
                   0x00, 0x00},
        ChangeCase{"AutumnIsTheSameOnADs12887", "1999-10-31T01:59:50", kFirst, true, 10s, 0x01,
                   0x00, 0x00},
        ChangeCase{"DseOffInSpring", "1999-04-25T01:59:50", kLast, false, 10s, 0x02, 0x00, 0x00},
        ChangeCase{"DseOffInAutumn", "1999-10-31T01:59:50", kLast, false, 10s, 0x02, 0x00, 0x00}),
    [](const auto& info) { return std::string{info.param.name}; });

struct YearCase {
  const char* name;
  bool daylightSaving;
  std::chrono::days after;
  uint8_t hours;
  uint8_t dayOfMonth;
};

void PrintTo(const YearCase& c, std::ostream* os) {
  *os << c.name;
}

class DaylightSavingYear : public ::testing::TestWithParam<YearCase> {};

// Read once after the whole span, so the chip brings itself up to date in one
// step: summer is an hour ahead, and spring and autumn cancel over a year.
TEST_P(DaylightSavingYear, KeepsTheHourOverLongSpans) {
  EmulatedMachine m{"start=1999-01-01T00:00:00"};
  if (GetParam().daylightSaving) m.Write(rtc::kRegB, kBcd24WithDse);
  m.At(GetParam().after + 500ms);
  EXPECT_EQ(m.Read(rtc::kHours), GetParam().hours);
  EXPECT_EQ(m.Read(rtc::kMinutes), 0x00);
  EXPECT_EQ(m.Read(rtc::kDayOfMonth), GetParam().dayOfMonth);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, DaylightSavingYear,
    ::testing::Values(
        YearCase{"SummerIsAnHourAhead", true, std::chrono::days{181}, 0x01, 0x01},
        YearCase{"AWholeYearComesBackToTheHour", true, std::chrono::days{365}, 0x00, 0x01},
        YearCase{"ThreeYearsComeBackToTheHour", true, std::chrono::days{1096}, 0x00, 0x01},
        YearCase{"AYearWithDseOffNeverChanges", false, std::chrono::days{181}, 0x00, 0x01}),
    [](const auto& info) { return std::string{info.param.name}; });

// The chip falls back once a day: time set back into the repeated hour later
// that Sunday runs on through 01:59:59 to 02:00:00.
TEST(DaylightSaving, FallsBackOnlyTheFirstTimeThatDay) {
  EmulatedMachine m{"start=1999-10-31T01:59:50"};
  m.Write(rtc::kRegB, kBcd24WithDse);
  m.At(11s);
  ASSERT_EQ(m.Read(rtc::kHours), 0x01);
  m.Write(rtc::kRegB, kBcd24WithDse | rtc::kRegBSet);
  m.Write(rtc::kMinutes, 0x59);
  m.Write(rtc::kSeconds, 0x50);
  m.Write(rtc::kRegB, kBcd24WithDse);
  m.At(21s);
  EXPECT_EQ(m.Read(rtc::kHours), 0x02);
}

TEST(DaylightSaving, WorksInTheTwelveHourBinaryForm) {
  EmulatedMachine m{"start=1999-04-25T01:59:50"};
  m.At(500ms);
  m.Write(rtc::kRegB, rtc::kRegBSet | rtc::kRegBBinary | rtc::kRegBDaylightSaving);
  m.Write(rtc::kHours, 1);
  m.Write(rtc::kMinutes, 59);
  m.Write(rtc::kSeconds, 59);
  m.Write(rtc::kDayOfMonth, 25);
  m.Write(rtc::kMonth, 4);
  m.Write(rtc::kRegB, rtc::kRegBBinary | rtc::kRegBDaylightSaving);
  m.At(1s + 10us);
  EXPECT_EQ(m.Read(rtc::kHours), 3);
  EXPECT_EQ(m.Read(rtc::kMinutes), 0);
}

}  // namespace
}  // namespace kronvel::testing
