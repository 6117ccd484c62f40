// SPDX-License-Identifier: MIT
#include "emulated/rtc/rtc_updates.h"

#include <algorithm>
#include <array>
#include <optional>

#include "pc/rtc_registers.h"

namespace kronvel {
namespace {

constexpr int kDay = kRtcSecondsPerDay;
// DSE acts on the update that leaves 01:59:59 AM.
constexpr int kChangeoverSecond = 1 * 3600 + 59 * 60 + 59;
constexpr int kSpringForwardTo = 3 * 3600;
constexpr int kFallBackTo = 1 * 3600;

constexpr int kApril = 4;
constexpr int kOctober = 10;
constexpr int kSunday = 1;  // day-of-week register
constexpr int kLastWeekOfAprilFrom = 24;
constexpr int kLastWeekOfOctoberFrom = 25;
constexpr int kFirstWeekTo = 7;

bool AlarmByteMatches(uint8_t alarm, uint8_t value) {
  return alarm >= rtc::kAlarmDontCare || alarm == value;
}

bool AlarmMatches(const RtcCountingBytes& b, const RtcAlarmBytes& a) {
  return AlarmByteMatches(a.seconds, b.seconds) && AlarmByteMatches(a.minutes, b.minutes) &&
         AlarmByteMatches(a.hours, b.hours);
}

// The times of day whose registers equal the alarm, field by field.
struct AlarmTimes {
  std::array<bool, 24> hours{};
  std::array<bool, 60> minutes{};
  std::array<bool, 60> seconds{};
  bool any = false;
};

AlarmTimes TimesMatching(const RtcAlarmBytes& a, RtcDataMode mode) {
  AlarmTimes t;
  RtcCountingBytes b;
  bool h = false, m = false, s = false;
  for (int v = 0; v < 60; ++v) {
    const int hour = v % 24;
    SetRtcTimeOfDay(b, mode, (hour * 60 + v) * 60 + v);  // v o'clock, v minutes, v seconds
    if (v < 24) h |= t.hours[v] = AlarmByteMatches(a.hours, b.hours);
    m |= t.minutes[v] = AlarmByteMatches(a.minutes, b.minutes);
    s |= t.seconds[v] = AlarmByteMatches(a.seconds, b.seconds);
  }
  t.any = h && m && s;
  return t;
}

// The first matching time of day at or after `from`, or none before midnight.
std::optional<int> FirstMatchFrom(const AlarmTimes& t, int from) {
  const int fromHour = from / 3600, fromMinute = from / 60 % 60;
  for (int h = fromHour; h < 24; ++h) {
    if (!t.hours[h]) continue;
    for (int m = h == fromHour ? fromMinute : 0; m < 60; ++m) {
      if (!t.minutes[m]) continue;
      for (int s = h == fromHour && m == fromMinute ? from % 60 : 0; s < 60; ++s) {
        if (t.seconds[s]) return (h * 60 + m) * 60 + s;
      }
    }
  }
  return std::nullopt;
}

// Whether one of the `run` updates from `time` (the registers in proper form)
// leaves a time equal to the alarm.
bool AlarmWithin(const AlarmTimes& t, int time, int64_t run) {
  if (!t.any) return false;
  if (run >= kDay) return true;
  std::optional<int> next = time + 1 < kDay ? FirstMatchFrom(t, time + 1) : std::nullopt;
  const int64_t distance = next ? *next - time : *FirstMatchFrom(t, 0) + kDay - time;
  return distance <= run;
}

enum class Change { kNone, kSpringForward, kFallBack };

// The chip knows the day only by its registers: "last Sunday" is the
// day-of-week register at Sunday within the month's last seven days.
Change DaylightSavingChange(const RtcCountingBytes& b, const RtcUpdateRules& rules,
                            bool fallBackDone) {
  const int month = RtcDecode(b.month, rules.mode);
  const int day = RtcDecode(b.dayOfMonth, rules.mode);
  if (RtcDecode(b.dayOfWeek, rules.mode) != kSunday) return Change::kNone;
  if (month == kApril) {
    // MC146818A: "On the last Sunday in April the time increments from
    // 1:59:59 AM to 3:00:00 AM." The DS12887 does so on the first Sunday.
    const bool spring = rules.spring == DaylightSavingSpring::kLastSundayOfApril
                            ? day >= kLastWeekOfAprilFrom
                            : day >= 1 && day <= kFirstWeekTo;
    return spring ? Change::kSpringForward : Change::kNone;
  }
  // "On the last Sunday in October when the time first reaches 1:59:59 AM, it
  // changes to 1:00:00 AM."
  if (month == kOctober && day >= kLastWeekOfOctoberFrom && !fallBackDone) return Change::kFallBack;
  return Change::kNone;
}

struct DateBytes {
  uint8_t day, month, year;
  friend bool operator==(const DateBytes&, const DateBytes&) = default;
};

DateBytes DateOf(const RtcCountingBytes& b) {
  return {b.dayOfMonth, b.month, b.year};
}

// Days from the registers' date to the next day on which a change could fall
// (the windows of the last or first week above), counting from `from` days
// ahead; none when the date is not one of the chip's calendar.
std::optional<int> DaysToChangeoverWindow(const RtcCountingBytes& b, const RtcUpdateRules& rules,
                                          int from) {
  int month = RtcDecode(b.month, rules.mode);
  int day = RtcDecode(b.dayOfMonth, rules.mode);
  int year = RtcDecode(b.year, rules.mode);
  if (month < 1 || month > 12 || year > 99 || day < 1 || day > RtcDaysInMonth(month, year)) {
    return std::nullopt;
  }
  const bool firstWeek = rules.spring == DaylightSavingSpring::kFirstSundayOfApril;
  const auto windowStart = [&](int m) {
    if (m == kApril) return firstWeek ? 1 : kLastWeekOfAprilFrom;
    return m == kOctober ? kLastWeekOfOctoberFrom : 0;
  };
  const auto inWindow = [&](int m, int d) {
    if (m == kApril) return firstWeek ? d <= kFirstWeekTo : d >= kLastWeekOfAprilFrom;
    return m == kOctober && d >= kLastWeekOfOctoberFrom;
  };
  // Step `from` days on, then whole stretches to the next window's first day.
  int days = 0;
  for (; days < from; ++days) {
    if (++day > RtcDaysInMonth(month, year)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        year = (year + 1) % 100;
      }
    }
  }
  while (!inWindow(month, day)) {
    const int start = windowStart(month);
    if (start > day) {
      days += start - day;
      day = start;
    } else {
      days += RtcDaysInMonth(month, year) - day + 1;
      day = 1;
      if (++month > 12) {
        month = 1;
        year = (year + 1) % 100;
      }
    }
  }
  return days;
}

}  // namespace

RtcUpdatesDone ApplyRtcUpdates(RtcCountingBytes& bytes, bool& fallBackDone,
                               const RtcUpdateRules& rules, int64_t updates) {
  RtcUpdatesDone done;
  // Worked out only for a run of several updates: a single one, what a program
  // reading the clock once a second causes, is compared as the chip does.
  std::optional<AlarmTimes> alarmTimes;
  while (updates > 0) {
    const DateBytes dateBefore = DateOf(bytes);
    const std::optional<int> time = RtcSecondOfDay(bytes, rules.mode);
    if (!time) {
      // A byte that is no proper value: one update at a time until each
      // register has stepped into range, comparing the bytes as the chip does.
      done.centuries += AdvanceRtcCounting(bytes, rules.mode, 1);
      done.alarmMatched |= AlarmMatches(bytes, rules.alarm);
      --updates;
    } else if (rules.daylightSaving && *time == kChangeoverSecond) {
      switch (DaylightSavingChange(bytes, rules, fallBackDone)) {
        case Change::kSpringForward:
          SetRtcTimeOfDay(bytes, rules.mode, kSpringForwardTo);
          break;
        case Change::kFallBack:
          SetRtcTimeOfDay(bytes, rules.mode, kFallBackTo);
          fallBackDone = true;
          break;
        case Change::kNone:
          done.centuries += AdvanceRtcCounting(bytes, rules.mode, 1);
          break;
      }
      done.alarmMatched |= AlarmMatches(bytes, rules.alarm);
      --updates;
    } else {
      // Plain counting up to the next 01:59:59 on which a change could fall.
      int64_t run = updates;
      if (rules.daylightSaving) {
        const int64_t toChangeover = (kChangeoverSecond - *time + kDay) % kDay;
        const std::optional<int> days =
            DaysToChangeoverWindow(bytes, rules, *time < kChangeoverSecond ? 0 : 1);
        const int64_t skipped = days ? *days - (*time < kChangeoverSecond ? 0 : 1) : 0;
        run = std::min<int64_t>(run, toChangeover + skipped * kDay);
      }
      if (run == 1) {
        done.centuries += AdvanceRtcCounting(bytes, rules.mode, 1);
        done.alarmMatched |= AlarmMatches(bytes, rules.alarm);
      } else {
        if (!done.alarmMatched) {
          if (!alarmTimes) alarmTimes = TimesMatching(rules.alarm, rules.mode);
          done.alarmMatched = AlarmWithin(*alarmTimes, *time, run);
        }
        done.centuries += AdvanceRtcCounting(bytes, rules.mode, run);
      }
      updates -= run;
    }
    if (DateOf(bytes) != dateBefore) fallBackDone = false;
  }
  return done;
}

}  // namespace kronvel
