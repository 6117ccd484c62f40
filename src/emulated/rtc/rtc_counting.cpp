// SPDX-License-Identifier: MIT
#include "emulated/rtc/rtc_counting.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "pc/bcd_digits.h"
#include "pc/rtc_registers.h"

namespace kronvel {
namespace {

// Advances the clock's register bytes by any number of one-second updates without looping over
// seconds. Fields are decoded to integers, stepped in closed form and written back, with the
// carries out of each passed on as the step count of the next: seconds, minutes, hours, then days.
// Days move the day of the week and the date separately, and year rollovers are returned to the
// caller. The remaining functions convert between register bytes and a time of day, using the same
// encoding, and no state is kept between calls.
int Decode(uint8_t byte, RtcDataMode mode) {
  return mode.binary ? byte : BcdDigitsValue(byte);
}

uint8_t Encode(int value, RtcDataMode mode) {
  return mode.binary ? static_cast<uint8_t>(value) : ToPackedBcd(value);
}

// Writes a field back only when its value changed, so a byte that was never
// stepped keeps exactly what was written.
void Store(uint8_t& byte, int before, int after, RtcDataMode mode) {
  if (after != before) byte = Encode(after, mode);
}

struct Stepped {
  int value;
  int64_t carries;
};

// A counter from `bottom` to `top`, stepped `steps` times by the chip's rule.
// The first step brings any value into range; the rest is arithmetic.
Stepped Step(int value, int bottom, int top, int64_t steps) {
  // Zero steps must leave even an out-of-range value alone, since the code below always takes one.
  if (steps == 0) return {value, 0};
  int64_t carries = 0;
  if (value >= top) {
    value = bottom;
    carries = 1;
  } else if (value < bottom) {
    value = bottom;
  } else {
    ++value;
  }
  const int64_t span = top - bottom + 1;
  // One step is already taken, so steps - 1 remain. Stepping 58 three times in 0-59 gives 59
  // first, then position 61: value 1 with one carry.
  const int64_t position = (value - bottom) + (steps - 1);
  return {static_cast<int>(bottom + position % span), carries + position / span};
}

// The 12-hour form counts 12 AM, 1 AM ... 11 AM, 12 PM, 1 PM ... 11 PM; the day
// carries at 11 PM -> 12 AM.
struct Hour12 {
  int hour;
  bool pm;
};

// AM turns to PM on leaving 11, not on leaving 12, so 12 moves to 1 with the half-day unchanged.
int64_t StepHour12(Hour12& h, int64_t steps) {
  if (steps == 0) return 0;
  int64_t carries = 0;
  if (h.hour == 11) {
    h.hour = 12;
    if (h.pm) carries = 1;
    h.pm = !h.pm;
  } else if (h.hour >= 12 || h.hour < 1) {
    h.hour = 1;
  } else {
    ++h.hour;
  }
  // Hour 12 counts as 0 within its half, which makes the position an ordinary 0-23 hour. From 10
  // PM, three steps give 11 PM, then position 25: one day carried and 1 AM.
  const int64_t position = (h.hour % 12 + (h.pm ? 12 : 0)) + (steps - 1);
  carries += position / 24;
  const int inDay = static_cast<int>(position % 24);
  h.pm = inDay >= 12;
  h.hour = inDay % 12 == 0 ? 12 : inDay % 12;
  return carries;
}

int64_t StepHours(uint8_t& byte, RtcDataMode mode, int64_t steps) {
  if (mode.hour24) {
    const int before = Decode(byte, mode);
    const Stepped h = Step(before, 0, 23, steps);
    Store(byte, before, h.value, mode);
    return h.carries;
  }
  // The PM bit has to come off before decoding, or it would be counted as part of the hour.
  const Hour12 before{Decode(static_cast<uint8_t>(byte & ~rtc::kHourPm), mode),
                      (byte & rtc::kHourPm) != 0};
  Hour12 h = before;
  const int64_t carries = StepHour12(h, steps);
  if (h.hour != before.hour || h.pm != before.pm) {
    byte = static_cast<uint8_t>(Encode(h.hour, mode) | (h.pm ? rtc::kHourPm : 0));
  }
  return carries;
}

struct ChipDate {
  int day;
  int month;
  int year;
};

int DaysInChipMonth(int month, int year) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  if (month == 2 && year % 4 == 0) return 29;  // the chip knows no centuries
  return kDays[month - 1];
}

bool InChipCalendar(const ChipDate& d) {
  return d.month >= 1 && d.month <= 12 && d.year >= 0 && d.year <= 99 && d.day >= 1 &&
         d.day <= DaysInChipMonth(d.month, d.year);
}

// Moves the month on by one after the last day; returns the century carries.
int64_t NextMonth(ChipDate& d) {
  // The year moves only when the month carries, so a month below 1 becomes 1 within the same year.
  const Stepped month = Step(d.month, 1, 12, 1);
  d.month = month.value;
  if (month.carries == 0) return 0;
  const Stepped year = Step(d.year, 0, 99, 1);
  d.year = year.value;
  return year.carries;
}

// Gregorian 2000-2099 has the chip's leap rule, so the chip's 100 years map
// onto it one to one and chrono does the arithmetic.
constexpr std::chrono::sys_days kChipCycleStart =
    std::chrono::year{2000} / std::chrono::January / 1;
// The 25 leap days belong to years 00, 04 ... 96, giving 36525 days.
constexpr int64_t kChipCycleDays = 100 * 365 + 25;

int64_t StepDays(ChipDate& d, int64_t days) {
  int64_t centuries = 0;
  // Each pass either uses up days or jumps to the month's last day, until the date is valid or no
  // days remain. A year above 99 is cured only when the month rolls over into it.
  while (days > 0 && !InChipCalendar(d)) {
    const int last = DaysInChipMonth(d.month, d.year);
    if (d.day >= last) {
      d.day = 1;
      --days;
      centuries += NextMonth(d);
    } else if (d.day < 1) {
      d.day = 1;
      --days;
    } else {
      const int64_t step = std::min<int64_t>(days, last - d.day);
      d.day += static_cast<int>(step);
      days -= step;
    }
  }
  // With no days left the date may still be invalid, so it must not reach the chrono conversion
  // below.
  if (days == 0) return centuries;

  using namespace std::chrono;
  const sys_days here{year{2000 + d.year} / month{static_cast<unsigned>(d.month)} /
                      day{static_cast<unsigned>(d.day)}};
  // From 31 December 99 the index is 36524; one more day makes 36525, which is one century and day
  // 0, 1 January 00.
  const int64_t index = (here - kChipCycleStart).count() + days;
  centuries += index / kChipCycleDays;
  const year_month_day moved{kChipCycleStart + std::chrono::days{index % kChipCycleDays}};
  d.year = static_cast<int>(moved.year()) - 2000;
  d.month = static_cast<int>(static_cast<unsigned>(moved.month()));
  d.day = static_cast<int>(static_cast<unsigned>(moved.day()));
  return centuries;
}

}  // namespace

int64_t AdvanceRtcCounting(RtcCountingBytes& bytes, RtcDataMode mode, int64_t updates) {
  const int seconds = Decode(bytes.seconds, mode);
  const Stepped s = Step(seconds, 0, 59, updates);
  Store(bytes.seconds, seconds, s.value, mode);

  const int minutes = Decode(bytes.minutes, mode);
  const Stepped m = Step(minutes, 0, 59, s.carries);
  Store(bytes.minutes, minutes, m.value, mode);

  const int64_t days = StepHours(bytes.hours, mode, m.carries);
  if (days == 0) return 0;

  // The weekday is a free-running 1-7 counter, never derived from the date, and its own carry is
  // dropped.
  const int dayOfWeek = Decode(bytes.dayOfWeek, mode);
  Store(bytes.dayOfWeek, dayOfWeek, Step(dayOfWeek, 1, 7, days).value, mode);

  const ChipDate before{Decode(bytes.dayOfMonth, mode), Decode(bytes.month, mode),
                        Decode(bytes.year, mode)};
  ChipDate date = before;
  const int64_t centuries = StepDays(date, days);
  Store(bytes.dayOfMonth, before.day, date.day, mode);
  Store(bytes.month, before.month, date.month, mode);
  Store(bytes.year, before.year, date.year, mode);
  return centuries;
}

uint8_t AdvanceCenturyByte(uint8_t century, RtcDataMode mode, int64_t carries) {
  const int before = Decode(century, mode);
  // 99 rolls to 00 and the carry out of the century is discarded.
  const Stepped c = Step(before, 0, 99, carries);
  Store(century, before, c.value, mode);
  return century;
}

int RtcDaysInMonth(int month, int year) {
  return DaysInChipMonth(month, year);
}

int RtcDecode(uint8_t byte, RtcDataMode mode) {
  return Decode(byte, mode);
}

uint8_t RtcEncode(int value, RtcDataMode mode) {
  return Encode(value, mode);
}

uint8_t RtcHourByte(int hour, RtcDataMode mode) {
  if (mode.hour24) return Encode(hour, mode);
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return static_cast<uint8_t>(Encode(hour12, mode) | (hour >= 12 ? rtc::kHourPm : 0));
}

// Re-encoding each field exposes improper bytes: BCD 1Ah decodes to 20, which encodes as 20h and
// is refused. The range tests come first, so only small values are encoded. ApplyRtcUpdates falls
// back to single updates when this returns none.
std::optional<int> RtcSecondOfDay(const RtcCountingBytes& bytes, RtcDataMode mode) {
  const int seconds = Decode(bytes.seconds, mode);
  const int minutes = Decode(bytes.minutes, mode);
  if (seconds > 59 || Encode(seconds, mode) != bytes.seconds || minutes > 59 ||
      Encode(minutes, mode) != bytes.minutes) {
    return std::nullopt;
  }
  const bool pm = !mode.hour24 && (bytes.hours & rtc::kHourPm) != 0;
  const int value = Decode(mode.hour24 ? bytes.hours : bytes.hours & ~rtc::kHourPm, mode);
  // The remainder turns 12 into 0, so 12 AM becomes hour 0 and 12 PM hour 12.
  const int hour = mode.hour24 ? value : value % 12 + (pm ? 12 : 0);
  const bool inRange = mode.hour24 ? value <= 23 : value >= 1 && value <= 12;
  if (!inRange || RtcHourByte(hour, mode) != bytes.hours) return std::nullopt;
  return (hour * 60 + minutes) * 60 + seconds;
}

// Expects 0 to 86399; 7199, for instance, is written as 01:59:59. The date and weekday are left as
// they are.
void SetRtcTimeOfDay(RtcCountingBytes& bytes, RtcDataMode mode, int secondOfDay) {
  bytes.seconds = Encode(secondOfDay % 60, mode);
  bytes.minutes = Encode(secondOfDay / 60 % 60, mode);
  bytes.hours = RtcHourByte(secondOfDay / 3600, mode);
}

}  // namespace kronvel
