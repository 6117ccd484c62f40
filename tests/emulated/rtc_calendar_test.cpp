// SPDX-License-Identifier: MIT
// The chip's own calendar, seen through the ports: rollovers, leap days, the
// century byte, and skips of any length.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <ostream>
#include <string>

#include "emulated_machine.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;

// Register bytes in the chip's BCD form: seconds, minutes, hours, day of week
// (1 = Sunday), day, month, year, century byte at 32h.
using CountingRegisters = std::array<uint8_t, 8>;
// Entry i here must name the register whose byte stands at entry i of CountingRegisters.
// Reordering one means reordering the other, along with the expected rows in the tests.
constexpr std::array<uint8_t, 8> kCountingIndices{rtc::kSeconds,   rtc::kMinutes,    rtc::kHours,
                                                  rtc::kDayOfWeek, rtc::kDayOfMonth, rtc::kMonth,
                                                  rtc::kYear,      rtc::kCentury};

// The bytes are returned raw, without decoding BCD, so values that are no valid BCD can be
// compared too. No At call comes between the eight reads, so they are meant to show a single
// moment.
CountingRegisters ReadCounting(EmulatedMachine& m) {
  CountingRegisters r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = m.Read(kCountingIndices[i]);
  return r;
}

struct RolloverCase {
  const char* name;
  const char* settings;
  // Time from power-on to the reading. Nanoseconds in 64 bits reach about 292 years, so the
  // longest skip in the table, 36525 days, or about 3.16e18 ns, still fits.
  std::chrono::nanoseconds after;
  CountingRegisters expected;
  // An int, because -1 has to lie outside the byte range: each value from 00h to FFh can be a year
  // byte to write. The default lets ordinary rows leave the field out.
  int yearByte = -1;  // written over the year register at power-on; -1: none
};

void PrintTo(const RolloverCase& c, std::ostream* os) {
  *os << c.name;
}

class RtcRollover : public ::testing::TestWithParam<RolloverCase> {};

TEST_P(RtcRollover, ShowsTheChipsDateAndTime) {
  EmulatedMachine m{GetParam().settings};
  // The write has to come before At, so that the rollover out of 28 February already meets the
  // replaced year. Written afterwards, it would change the year shown but not the choice between
  // 29 February and 1 March.
  if (GetParam().yearByte >= 0) m.Write(rtc::kYear, static_cast<uint8_t>(GetParam().yearByte));
  m.At(GetParam().after);
  EXPECT_EQ(ReadCounting(m), GetParam().expected);
}

// Most rows start one second before midnight, so a single update has to carry through each field.
// The chip judges leap years by the two-digit year: 2100 reads as 00, divisible by 4, and so 28
// February 2100 is followed by the 29th. The whole-century row relies on the same rule: one second
// reaches 1 January 2000, and 100 × 365 + 25 leap days = 36525 more reach 1 January 2100, where
// the year is 00 and the century byte 20h again.
INSTANTIATE_TEST_SUITE_P(
    Calendar, RtcRollover,
    ::testing::Values(RolloverCase{"CenturyByteStaysAt19WithRam",
                                   "start=1999-12-31T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 7, 0x01, 0x01, 0x00, 0x19}},
                      RolloverCase{"CenturyByteCarriesTo20WithChip",
                                   "start=1999-12-31T23:59:59,century=chip",
                                   1s,
                                   {0x00, 0x00, 0x00, 7, 0x01, 0x01, 0x00, 0x20}},
                      RolloverCase{"LeapDayOf2000",
                                   "start=2000-02-28T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 3, 0x29, 0x02, 0x00, 0x20}},
                      RolloverCase{"MarchAfterLeapDayOf2000",
                                   "start=2000-02-29T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 4, 0x01, 0x03, 0x00, 0x20}},
                      RolloverCase{"LeapDayOf2004",
                                   "start=2004-02-28T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 1, 0x29, 0x02, 0x04, 0x20}},
                      RolloverCase{"NoLeapDayIn2001",
                                   "start=2001-02-28T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 5, 0x01, 0x03, 0x01, 0x20}},
                      RolloverCase{"ChipTakes2100AsLeap",
                                   "start=2100-02-28T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 2, 0x29, 0x02, 0x00, 0x21}},
                      // A year byte that is no BCD value counts digit by digit,
                      // A0h as 100: divisible by 4, so leap; A1h, 101, is not.
                      RolloverCase{"UndecodableYearA0hIsLeap",
                                   "start=2001-02-28T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 5, 0x29, 0x02, 0xA0, 0x20},
                                   0xA0},
                      RolloverCase{"UndecodableYearA1hIsNotLeap",
                                   "start=2001-02-28T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 5, 0x01, 0x03, 0xA1, 0x20},
                                   0xA1},
                      RolloverCase{"YearEnd2003",
                                   "start=2003-12-31T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 5, 0x01, 0x01, 0x04, 0x20}},
                      RolloverCase{"EndOfA30DayMonth",
                                   "start=1999-04-30T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 7, 0x01, 0x05, 0x99, 0x19}},
                      RolloverCase{"SaturdayToSunday",
                                   "start=2000-01-01T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 1, 0x02, 0x01, 0x00, 0x20}},
                      RolloverCase{"MinuteAndHourCarry",
                                   "start=1999-12-31T12:59:59",
                                   1s,
                                   {0x00, 0x00, 0x13, 6, 0x31, 0x12, 0x99, 0x19}},
                      RolloverCase{"NoUpdateBeforeTheFirstSecond",
                                   "start=1999-12-31T23:59:59",
                                   999ms,
                                   {0x59, 0x59, 0x23, 6, 0x31, 0x12, 0x99, 0x19}},
                      // "Automatically load the BCD value 20": 2100 shows 2000 again.
                      RolloverCase{"Century2099To2100LoadsTwentyAgainWithChip",
                                   "start=2099-12-31T23:59:59,century=chip",
                                   1s,
                                   {0x00, 0x00, 0x00, 6, 0x01, 0x01, 0x00, 0x20}},
                      RolloverCase{"Century2099StaysWithRam",
                                   "start=2099-12-31T23:59:59",
                                   1s,
                                   {0x00, 0x00, 0x00, 6, 0x01, 0x01, 0x00, 0x20}},
                      RolloverCase{"ADayLater",
                                   "start=1999-12-31T23:59:30",
                                   days{1},
                                   {0x30, 0x59, 0x23, 7, 0x01, 0x01, 0x00, 0x19}},
                      RolloverCase{"AYearOverTheLeapDay",
                                   "start=1999-03-01T00:00:00",
                                   days{366},
                                   {0x00, 0x00, 0x00, 4, 0x01, 0x03, 0x00, 0x19}},
                      RolloverCase{"AWholeChipCenturyWithChip",
                                   "start=1999-12-31T23:59:59,century=chip",
                                   days{36525} + 1s,
                                   {0x00, 0x00, 0x00, 6, 0x01, 0x01, 0x00, 0x20}},
                      // The counter in the second bank carries; 32h is RAM there.
                      RolloverCase{"CenturyCounterLeaves32hAlone",
                                   "start=2099-12-31T23:59:59,century=counter",
                                   1s,
                                   {0x00, 0x00, 0x00, 6, 0x01, 0x01, 0x00, 0x00}},
                      RolloverCase{"SecondsAndMinutesOfALongSkip",
                                   "start=2001-06-15T08:30:00",
                                   days{10} + 3h + 29min + 59s,
                                   {0x59, 0x59, 0x11, 2, 0x25, 0x06, 0x01, 0x20}}),
    [](const auto& info) { return std::string{info.param.name}; });

// The century counter at 48h steps 00-99 at each 99 -> 00, where the chip
// with a century byte at 32h loads the fixed value 20. Read by the registers'
// numbers, not by the program's names for them, which are under test here.
TEST(RtcCentury, TheCounterAt48hStepsWhereTheByteAt32hLoadsTwenty) {
  constexpr uint8_t k32h = 0x32;
  constexpr uint8_t k48h = 0x48;
  // Both registers are expected in every row, so a setting that also moved the register it should
  // leave alone would fail.
  struct Case {
    const char* settings;
    uint8_t at32h;
    uint8_t at48h;
  };
  // The first and third rows share a start and differ in the century setting: from 2099 the
  // counter steps from 20 to 21, while the byte at 32h is loaded with 20. The second row shows the
  // counter going from 19 to 20.
  for (const Case& c : {Case{"start=2099-12-31T23:59:59,century=counter", 0x00, 0x21},
                        Case{"start=1999-12-31T23:59:59,century=counter", 0x00, 0x20},
                        Case{"start=2099-12-31T23:59:59,century=chip", 0x20, 0x00},
                        // 32h: the configuration CRC's high byte, 00 for no configuration.
                        Case{"start=2099-12-31T23:59:59,century=ram-37h", 0x00, 0x00}}) {
    // Each row gets its own machine, so neither the clock nor register contents carry over from
    // one setting to the next.
    EmulatedMachine m{c.settings};
    m.At(1s);
    EXPECT_EQ(m.Read(k32h), c.at32h) << c.settings;
    EXPECT_EQ(m.Read(k48h), c.at48h) << c.settings;
  }
}

// The chip's calendar agrees with the Gregorian one from 2000 to 2099, so a
// skip of any number of days lands where chrono says.
TEST(RtcCalendar, SkippedDaysLandOnTheGregorianDateWithin2000To2099) {
  using namespace std::chrono;
  // This must stay the same date as in the start setting below, since the expected dates are
  // counted from here and the chip's from there.
  constexpr sys_days kStart = 2000y / January / 1;
  // The skips sit on calendar edges: 59 days lead to 29 February 2000 and 60 to 1 March; 365 lead
  // to 31 December, as 2000 is a leap year, and 366 to 1 January 2001; 1461 is a full four-year
  // cycle; 36'524 reaches 31 December 2099, the last day on which both calendars are sure to
  // agree.
  for (const int skip : {1, 59, 60, 365, 366, 1461, 10'000, 36'524}) {
    EmulatedMachine m{"start=2000-01-01T12:00:00,century=chip"};
    m.At(days{skip});
    const year_month_day want{kStart + days{skip}};
    // chrono counts weekdays from Sunday as 0, the chip from Sunday as 1. The start, a Saturday,
    // is 6 in chrono and 7 in the register. With values up to 7, binary and BCD are the same byte.
    const unsigned wantWeekday = weekday{kStart + days{skip}}.c_encoding() + 1;
    SCOPED_TRACE(skip);
    // The chip splits the year over two registers: 2027 is expected as 27h here and 20h in the
    // century byte.
    EXPECT_EQ(m.Read(rtc::kYear), ToBcd(static_cast<int>(want.year()) % 100));
    EXPECT_EQ(m.Read(rtc::kCentury), ToBcd(static_cast<int>(want.year()) / 100));
    EXPECT_EQ(m.Read(rtc::kMonth), ToBcd(static_cast<unsigned>(want.month())));
    EXPECT_EQ(m.Read(rtc::kDayOfMonth), ToBcd(static_cast<unsigned>(want.day())));
    EXPECT_EQ(m.Read(rtc::kDayOfWeek), wantWeekday);
    // The start is at noon and the skips are whole days, so the hour must not move.
    EXPECT_EQ(m.Read(rtc::kHours), 0x12);
  }
}

// Reading often or seldom must come to the same: the lazy catch-up is exact.
TEST(RtcCalendar, ReadingEverySecondAgreesWithOneReadAtTheEnd) {
  EmulatedMachine often{"start=1999-12-31T23:58:00,century=chip"};
  EmulatedMachine once{"start=1999-12-31T23:58:00,century=chip"};
  for (int second = 1; second <= 200; ++second) {
    // At takes the time since power-on, not a step to add, so the loop passes 1, 2, 3 and so on up
    // to 200.
    often.At(std::chrono::seconds{second});
    // The value is dropped on purpose; the read is there to make the chip catch up at each second,
    // including the 120th, where the year changes.
    often.Read(rtc::kSeconds);
  }
  once.At(200s);
  EXPECT_EQ(ReadCounting(often), ReadCounting(once));
  // Agreement alone would also hold if both machines were wrong in the same way, so the result is
  // checked against fixed bytes: 23:58:00 plus 200 s is 00:01:20 on the next day. The parentheses
  // around the braced list are needed, as the macro would otherwise split its argument at the
  // commas.
  EXPECT_EQ(ReadCounting(once), (CountingRegisters{0x20, 0x01, 0x00, 7, 0x01, 0x01, 0x00, 0x20}));
}

}  // namespace
}  // namespace kronvel::testing
