// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace kronvel {

// How the chip holds its counting registers (register B's DM and 24/12 bits).
struct RtcDataMode {
  bool binary = false;
  bool hour24 = true;
};

// The chip's counting registers, as bytes in the current data mode.
struct RtcCountingBytes {
  uint8_t seconds = 0;
  uint8_t minutes = 0;
  uint8_t hours = 0;
  uint8_t dayOfWeek = 0;  // 1 = Sunday
  uint8_t dayOfMonth = 0;
  uint8_t month = 0;
  uint8_t year = 0;  // within the century
};

// Applies `updates` once-a-second updates by the chip's own calendar: a two-digit
// year in which every year divisible by 4 is leap, 99 rolling to 00. Returns how
// many times the year rolled from 99 to 00.
//
// Bytes that do not hold a valid value are decoded digit by digit (nibbles above
// 9 count as they are; binary bytes as they are) and roll on by the chip's rule:
// a field at or above its top goes to its bottom at its next step and carries,
// a field below its bottom goes to its bottom without a carry. A month the
// calendar does not know has 31 days. A field keeps its byte, as written,
// until its value changes; it is then written in proper form.
//
// Costs the same for a second as for a century: whole days move by calendar
// arithmetic, and a date outside the calendar takes at most a year of
// month-by-month steps to come back into it.
int64_t AdvanceRtcCounting(RtcCountingBytes& bytes, RtcDataMode mode, int64_t updates);

// The century byte carried on by a chipset: `carries` steps of 00-99.
uint8_t AdvanceCenturyByte(uint8_t century, RtcDataMode mode, int64_t carries);

inline constexpr int kRtcSecondsPerDay = 24 * 60 * 60;

// A register's value as the chip reads it: binary, or BCD digit by digit.
int RtcDecode(uint8_t byte, RtcDataMode mode);
// The byte of a value 0-99 in the mode's form.
uint8_t RtcEncode(int value, RtcDataMode mode);
// Days in a month of the chip's calendar (a year within the century, every
// fourth leap); a month it does not know has 31.
int RtcDaysInMonth(int month, int year);
// The byte of the hours register for `hour` (0-23) in the mode's form.
uint8_t RtcHourByte(int hour, RtcDataMode mode);
// The time of day the counting registers show, in seconds since midnight;
// none while one of them holds a byte that is not the proper form of a value
// in its range.
std::optional<int> RtcSecondOfDay(const RtcCountingBytes& bytes, RtcDataMode mode);
// Writes a time of day into the hours, minutes and seconds, in proper form.
void SetRtcTimeOfDay(RtcCountingBytes& bytes, RtcDataMode mode, int secondOfDay);

}  // namespace kronvel
