// SPDX-License-Identifier: MIT
// Registers as a program writes them: the data modes of register B, the
// 12-hour form, the SET bit, and bytes that hold no valid value.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "emulated_machine.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::pair<uint8_t, uint8_t>>;  // register index, byte

constexpr uint8_t kBcd24 = rtc::kRegB24Hour;
// With no bits set the chip counts in BCD and in the 12-hour form. Midnight is then 12h with the
// PM bit clear and noon is 12h with it set. The PM bit flips on the step from 11 to 12, not from
// 12 to 1, and the date moves on only at 11 PM to 12 AM.
constexpr uint8_t kBcd12 = 0;
constexpr uint8_t kBinary24 = rtc::kRegBBinary | rtc::kRegB24Hour;
constexpr uint8_t kBinary12 = rtc::kRegBBinary;

// A register in written that expected leaves out is checked only for keeping its byte, not for its
// value after the updates. updates is a span of time: as one update falls each second, 1s means
// one step and 24h + 1s means 86401.
struct WrittenCase {
  const char* name;
  uint8_t mode;  // register B without SET
  // Bytes go out in the order listed. An index listed twice would fail the test that reads them
  // back, since the later byte replaces the earlier one.
  Bytes written;
  std::chrono::seconds updates;
  Bytes expected;
};

void PrintTo(const WrittenCase& c, std::ostream* os) {
  *os << c.name;
}

// Writes with SET on, as a program sets the clock, half a second after power-on;
// then lets the given number of updates fall.
void WriteWithSet(EmulatedMachine& m, uint8_t mode, const Bytes& bytes) {
  // Updates end on whole seconds, so half past is as far from one as possible.
  m.At(500ms);
  // SET must go on before the first byte. Otherwise an update could fall between two writes and
  // carry into registers that are only partly set, such as new minutes beside old seconds.
  m.Write(rtc::kRegB, mode | rtc::kRegBSet);
  for (const auto& [index, byte] : bytes) m.Write(index, byte);
  // Clearing SET lets counting resume without restarting the second. The next update still ends at
  // 1 s, only half a second after these writes.
  m.Write(rtc::kRegB, mode);
}

class WrittenRegisters : public ::testing::TestWithParam<WrittenCase> {};

// No update falls between the writes and the reads, so even a byte with no valid meaning, such as
// 5Ah seconds or month 13h, must come back unchanged. The chip neither refuses nor corrects it on
// writing.
TEST_P(WrittenRegisters, KeepTheirBytesUntilTheChipStepsThem) {
  EmulatedMachine m{"start=1999-06-15T10:20:30"};
  WriteWithSet(m, GetParam().mode, GetParam().written);
  for (const auto& [index, byte] : GetParam().written) {
    // int{index} makes the message show a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(m.Read(index), byte) << "register " << int{index} << " as written";
  }
}

TEST_P(WrittenRegisters, RollOnByTheChipsRules) {
  EmulatedMachine m{"start=1999-06-15T10:20:30"};
  WriteWithSet(m, GetParam().mode, GetParam().written);
  // The span starts at the 500 ms where the writes were made, so the reads also come midway
  // between updates. For Bcd24HourMidnight, 23:59:59 is written at 0.5 s, steps to 00:00:00 at 1 s
  // and is read at 1.5 s.
  m.At(500ms + GetParam().updates);
  for (const auto& [index, byte] : GetParam().expected) {
    EXPECT_EQ(m.Read(index), byte) << "register " << int{index};
  }
}

// A bad BCD byte counts as ten times its high digit plus its low digit. Seconds 3Ah are 30 + 10 =
// 40 and step to 41h; 5Ah are 60, past the last second, so they step to 00h and carry into the
// minutes. A step from a value at or beyond its limit gives the register's first value with a
// carry: hour 24h goes to 00h and moves the date, and 31 February goes to 1 March. Month 13h takes
// two midnights, from day 30 to 31 and then to 1 January. The year's carry leaves the century byte
// at 19h.
INSTANTIATE_TEST_SUITE_P(
    Modes, WrittenRegisters,
    ::testing::Values(
        WrittenCase{"Bcd24HourMidnight",
                    kBcd24,
                    {{rtc::kHours, 0x23}, {rtc::kMinutes, 0x59}, {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kHours, 0x00},
                     {rtc::kMinutes, 0x00},
                     {rtc::kSeconds, 0x00},
                     {rtc::kDayOfMonth, 0x16}}},
        WrittenCase{"BcdTensCarry",
                    kBcd24,
                    {{rtc::kHours, 0x09}, {rtc::kMinutes, 0x59}, {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kHours, 0x10}, {rtc::kMinutes, 0x00}, {rtc::kSeconds, 0x00}}},
        WrittenCase{
            "Binary24HourMidnight",
            kBinary24,
            {{rtc::kHours, 23},
             {rtc::kMinutes, 59},
             {rtc::kSeconds, 59},
             {rtc::kDayOfMonth, 30},
             {rtc::kMonth, 6}},
            1s,
            {{rtc::kHours, 0}, {rtc::kSeconds, 0}, {rtc::kDayOfMonth, 1}, {rtc::kMonth, 7}}},
        WrittenCase{"BinaryCountsPastNine",
                    kBinary24,
                    {{rtc::kHours, 9}, {rtc::kMinutes, 59}, {rtc::kSeconds, 59}},
                    1s,
                    {{rtc::kHours, 10}, {rtc::kMinutes, 0}}},
        WrittenCase{
            "Bcd12Hour11PmTo12Am",
            kBcd12,
            {{rtc::kHours, rtc::kHourPm | 0x11}, {rtc::kMinutes, 0x59}, {rtc::kSeconds, 0x59}},
            1s,
            {{rtc::kHours, 0x12}, {rtc::kDayOfMonth, 0x16}}},
        WrittenCase{"Bcd12Hour11AmTo12Pm",
                    kBcd12,
                    {{rtc::kHours, 0x11}, {rtc::kMinutes, 0x59}, {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kHours, rtc::kHourPm | 0x12}, {rtc::kDayOfMonth, 0x15}}},
        WrittenCase{"Bcd12Hour12AmTo1Am",
                    kBcd12,
                    {{rtc::kHours, 0x12}, {rtc::kMinutes, 0x59}, {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kHours, 0x01}}},
        WrittenCase{
            "Bcd12Hour12PmTo1Pm",
            kBcd12,
            {{rtc::kHours, rtc::kHourPm | 0x12}, {rtc::kMinutes, 0x59}, {rtc::kSeconds, 0x59}},
            1s,
            {{rtc::kHours, rtc::kHourPm | 0x01}}},
        WrittenCase{"Bcd12HourAWholeDay",
                    kBcd12,
                    {{rtc::kHours, rtc::kHourPm | 0x03}, {rtc::kMinutes, 0x00}},
                    24h,
                    {{rtc::kHours, rtc::kHourPm | 0x03}, {rtc::kDayOfMonth, 0x16}}},
        WrittenCase{"Binary12Hour11PmTo12Am",
                    kBinary12,
                    {{rtc::kHours, rtc::kHourPm | 11}, {rtc::kMinutes, 59}, {rtc::kSeconds, 59}},
                    1s,
                    {{rtc::kHours, 12}}},
        WrittenCase{"SecondsNotBcdRollToZeroAndCarry",
                    kBcd24,
                    {{rtc::kSeconds, 0x5A}},
                    1s,
                    {{rtc::kSeconds, 0x00}, {rtc::kMinutes, 0x21}}},
        WrittenCase{"SecondsAbove59RollToZeroAndCarry",
                    kBcd24,
                    {{rtc::kSeconds, 0xFF}},
                    1s,
                    {{rtc::kSeconds, 0x00}, {rtc::kMinutes, 0x21}}},
        WrittenCase{"BadNibbleCountsByItsDigits",
                    kBcd24,
                    {{rtc::kSeconds, 0x3A}},
                    1s,
                    {{rtc::kSeconds, 0x41}, {rtc::kMinutes, 0x20}}},
        WrittenCase{"BadMinutesKeptUntilTheyStep",
                    kBcd24,
                    {{rtc::kMinutes, 0x7F}, {rtc::kSeconds, 0x10}},
                    10s,
                    {{rtc::kMinutes, 0x7F}, {rtc::kSeconds, 0x20}}},
        WrittenCase{"Hour24RollsToMidnight",
                    kBcd24,
                    {{rtc::kHours, 0x24}, {rtc::kMinutes, 0x59}, {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kHours, 0x00}, {rtc::kDayOfMonth, 0x16}}},
        WrittenCase{"BinarySecondsAbove59",
                    kBinary24,
                    {{rtc::kSeconds, 200}, {rtc::kMinutes, 20}},
                    1s,
                    {{rtc::kSeconds, 0}, {rtc::kMinutes, 21}}},
        WrittenCase{"ThirtyFirstOfFebruaryRollsToMarch",
                    kBcd24,
                    {{rtc::kMonth, 0x02},
                     {rtc::kDayOfMonth, 0x31},
                     {rtc::kHours, 0x23},
                     {rtc::kMinutes, 0x59},
                     {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kDayOfMonth, 0x01}, {rtc::kMonth, 0x03}}},
        WrittenCase{"Month13HasThirtyOneDaysThenJanuary",
                    kBcd24,
                    {{rtc::kMonth, 0x13},
                     {rtc::kDayOfMonth, 0x30},
                     {rtc::kHours, 0x23},
                     {rtc::kMinutes, 0x59},
                     {rtc::kSeconds, 0x59}},
                    24h + 1s,
                    {{rtc::kDayOfMonth, 0x01}, {rtc::kMonth, 0x01}, {rtc::kYear, 0x00}}},
        WrittenCase{"DayZeroStepsToTheFirst",
                    kBcd24,
                    {{rtc::kDayOfMonth, 0x00},
                     {rtc::kHours, 0x23},
                     {rtc::kMinutes, 0x59},
                     {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kDayOfMonth, 0x01}, {rtc::kMonth, 0x06}}},
        WrittenCase{"BadYearRollsToZeroAtYearEnd",
                    kBcd24,
                    {{rtc::kYear, 0xA5},
                     {rtc::kMonth, 0x12},
                     {rtc::kDayOfMonth, 0x31},
                     {rtc::kHours, 0x23},
                     {rtc::kMinutes, 0x59},
                     {rtc::kSeconds, 0x59}},
                    1s,
                    {{rtc::kYear, 0x00}, {rtc::kMonth, 0x01}, {rtc::kCentury, 0x19}}},
        WrittenCase{"BadDateComesBackIntoTheCalendarOverALongSkip",
                    kBcd24,
                    {{rtc::kYear, 0xEE},
                     {rtc::kMonth, 0x00},
                     {rtc::kDayOfMonth, 0x00},
                     {rtc::kHours, 0x00},
                     {rtc::kMinutes, 0x00},
                     {rtc::kSeconds, 0x00}},
                    std::chrono::days{400},
                    // Day 0 steps to 1 of month 0 (31 days), then January to
                    // December of year 154 (not leap), whose end rolls to 00-01-01
                    // on day 397; three days on.
                    {{rtc::kYear, 0x00},
                     {rtc::kMonth, 0x01},
                     {rtc::kDayOfMonth, 0x04},
                     {rtc::kHours, 0x00}}}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(SetBit, HoldsTheTimeAndHidesTheUpdateFlag) {
  EmulatedMachine m{"start=1999-12-31T23:59:50"};
  m.At(500ms);
  m.Write(rtc::kRegB, rtc::kRegBPowerOn | rtc::kRegBSet);
  // The + 0us turns whole seconds into microseconds, because the braced list needs one type for
  // all its elements.
  for (const std::chrono::microseconds at : {1s - 100us, 1s + 0us, 5s - 1000us, 9s + 0us}) {
    m.At(500ms + at);
    EXPECT_EQ(m.Read(rtc::kRegA) & rtc::kRegAUpdateInProgress, 0);
    // Had the clock counted on, the last pass, at 9.5 s, would read 59h.
    EXPECT_EQ(m.Read(rtc::kSeconds), 0x50);
  }
}

TEST(SetBit, UpdatesMissedWhileSetAreNotMadeUp) {
  EmulatedMachine m{"start=1999-12-31T23:59:50"};
  m.At(500ms);
  m.Write(rtc::kRegB, rtc::kRegBPowerOn | rtc::kRegBSet);
  // The updates at 1, 2, 3, 4 and 5 s all fall while SET is on. If they were made up on release,
  // the seconds would jump from 50h to 55h.
  m.At(5s + 500ms);
  m.Write(rtc::kRegB, rtc::kRegBPowerOn);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x50);
  // The divider ran on, so the next update keeps the old phase.
  m.At(6s - 1ms);
  // Had clearing SET at 5.5 s begun a new second, the step would come at 6.5 s. These two reads, 1
  // ms before 6 s and at 6 s, pin it to the old phase.
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x50);
  m.At(6s);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x51);
}

TEST(DataMode, SwitchingModeReinterpretsTheBytesWithoutConverting) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(500ms);
  // The mode changes here without SET, so the clock goes on counting and the first update in
  // binary ends at 1 s.
  m.Write(rtc::kRegB, kBinary24);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x30);
  m.At(1s);
  // 30h counted in binary is 48, so the next value is 49 (31h).
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x31);
  m.At(11s);
  // Eleven updates on from 48 make 59, held as 3Bh, a byte that BCD counting would not reach from
  // 30h.
  EXPECT_EQ(m.Read(rtc::kSeconds), 59);
  m.At(12s);
  // The twelfth update wraps at 60 as a binary count. In BCD the byte 30h would have gone on to
  // 42h by now.
  EXPECT_EQ(m.Read(rtc::kSeconds), 0);
}

}  // namespace
}  // namespace kronvel::testing
