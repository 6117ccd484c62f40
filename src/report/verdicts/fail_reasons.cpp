// SPDX-License-Identifier: MIT
#include "report/verdicts/fail_reasons.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/rtc_registers.h"

namespace kronvel::report {
namespace {

using namespace std::chrono;

// The dates DOS falls back to at boot.
constexpr ClockReading kDosInvalidRtcDate{.year = 1980, .month = 1, .day = 4};
constexpr ClockReading kDosClockNotRunning{.year = 1980, .month = 1, .day = 1};

// A cause in two forms: the words for the reader and a fixed key. FailReason puts the words after
// the clock's reading and passes the key on unchanged.
struct Why {
  std::string text;
  std::string code;
};

std::string Two(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// A BCD byte printed in hex shows its decimal digits: 0x99 gives "99". No conversion is needed,
// and a byte that is not BCD still prints as it is.
std::string TwoHex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

// The BIOS's BCD bytes as the date they name: "1900-01-01".
std::string BytesDate(const RtcDateBytes& b) {
  // The form matches DateText for a four-digit year, so the functions below can compare raw bytes
  // with a reading as strings: 19h, 99h, 12h, 31h equals "1999-12-31".
  return TwoHex(b.century) + TwoHex(b.year) + "-" + TwoHex(b.month) + "-" + TwoHex(b.day);
}

// Null when there are no readings or no start-up among them. The pointer refers into the caller's
// readings and lasts only as long as they do.
const StartUpRecord* StartUp(const FailFacts& f) {
  return f.readings && f.readings->startUp ? &*f.readings->startUp : nullptr;
}

// True only for exactly one century too few with the month and day right, as 1900-01-01 for
// 2000-01-01.
bool CenturyLost(const FailFacts& f) {
  return f.shown.year == f.truth.year - 100 && f.shown.month == f.truth.month &&
         f.shown.day == f.truth.day;
}

bool IsLeap(int y) {
  return year{y}.is_leap();
}

Why TimeOff(const FailFacts& f) {
  const auto shown = f.shown.Instant();
  const auto truth = f.truth.Instant();
  if (!shown || !truth) return {"the time is not a time of day", "no-time-of-day"};
  // The cast drops fractions of a second. Below 120 s the gap is told in seconds; from there in
  // whole minutes, so 150 s behind reads "2 min behind the true time".
  const auto off = duration_cast<seconds>(*shown - *truth);
  const long long s = std::llabs(off.count());
  const char* side = off.count() < 0 ? "behind" : "ahead of";
  char text[64];
  if (s < 120) {
    std::snprintf(text, sizeof text, "%lld s %s the true time", s, side);
  } else {
    std::snprintf(text, sizeof text, "%lld min %s the true time", s / 60, side);
  }
  return {text, "time-off"};
}

// The last resort of both DosWhy and RtcWhy: with the date right, only the time is left to
// explain.
Why OtherDate(const FailFacts& f) {
  if (f.shown.SameDate(f.truth)) return TimeOff(f);
  return {"the true date is " + DateText(f.truth), "wrong-date"};
}

// "the year 00 to 94, the century 19 to 20": each date byte the self test changed.
std::string ChangedBytes(const RtcDateBytes& before, const RtcDateBytes& after) {
  std::string changes;
  // Unchanged bytes add nothing, so the list is empty when the two sets are equal; RtcWhy calls
  // this only when they differ.
  auto add = [&](const char* field, uint8_t was, uint8_t is) {
    if (was == is) return;
    if (!changes.empty()) changes += ", ";
    changes += std::string("the ") + field + " " + TwoHex(was) + " to " + TwoHex(is);
  };
  add("year", before.year, after.year);
  add("month", before.month, after.month);
  add("day", before.day, after.day);
  add("century", before.century, after.century);
  return changes;
}

// Meant for modes whose century byte is not 32h, the condition RtcWhy checks first. Every mode but
// kCounter gets the second text.
std::string_view CenturyHome(CenturyMode mode) {
  return mode == CenturyMode::kCounter
             ? "32h is plain RAM the BIOS does not use, not a century: this machine counts its "
               "century at 48h"
             : "32h holds the configuration CRC, not a century: this machine keeps its century "
               "at 37h";
}

// Answers for every check but DOS. The first cause that fits wins, so the order is part of the
// result: special causes come first and OtherDate last.
Why RtcWhy(const FailFacts& f) {
  const StartUpRecord* boot = StartUp(f);
  const RowReadings* r = f.readings;
  // The RTC row reads the century at 32h, where this machine keeps none.
  if (f.check == Check::kRtc && CenturyByteOf(f.century) != rtc::kCentury &&
      f.shown.year % 100 == f.truth.year % 100 && f.shown.month == f.truth.month &&
      f.shown.day == f.truth.day) {
    // Reached when all but the century agrees: 5500-01-01 against 2000-01-01 fits, since both
    // years end in 00. A wrong month or day goes on to the causes below.
    return {std::string(CenturyHome(f.century)), "century-byte-elsewhere"};
  }
  // Compares what the RTC held before the self test with the date written. This comes ahead of the
  // self-test cause, which would otherwise take the blame for a date that had not arrived.
  if (r && r->writtenThroughDos && r->written && boot &&
      BytesDate(boot->beforeSelfTest) != DateText(*r->written)) {
    return {"the date set through DOS (" + DateText(*r->written) + ") never reached the RTC",
            "dos-date-not-in-rtc"};
  }
  if (boot && boot->beforeSelfTest != boot->afterSelfTest) {
    const RtcDateBytes& was = boot->beforeSelfTest;
    const RtcDateBytes& is = boot->afterSelfTest;
    // The key tells a corrected century from a moved date: 19 to 20 with the rest equal is
    // "self-test-set-century", while a year going from 00 to 94 is "self-test-raised-date".
    const bool centuryOnly = was.year == is.year && was.month == is.month && was.day == is.day;
    return {"the power-on self test changed " + ChangedBytes(was, is) + " (it found " +
                BytesDate(was) + ")",
            centuryOnly ? "self-test-set-century" : "self-test-raised-date"};
  }
  // The BIOS's answer differs from the RTC's bytes in the century alone.
  if (f.check == Check::kBios && CenturyByteOf(f.century) == rtc::kCentury && f.rtc &&
      f.rtc->year / 100 != f.shown.year / 100 && f.rtc->year % 100 == f.shown.year % 100) {
    // For example, the RTC at 1900 and the BIOS at 2000 gives century 20 for the year 00, the RTC
    // holding 19.
    return {"INT 1Ah 04h returned the century " + Two(f.shown.year / 100) + " for the year " +
                Two(f.shown.year % 100) + ", the RTC holding the century " + Two(f.rtc->year / 100),
            "bios-returned-century"};
  }
  // The true year is no leap year; the year the clock shows may carry a
  // century that is no century at all (32h on a machine that keeps none).
  if (f.shown.month == 2 && f.shown.day == 29 && !IsLeap(f.truth.year) &&
      f.shown.year % 100 == f.truth.year % 100) {
    // In 2100, for instance, a clock showing 29 February when the true date is 1 March lands here.
    // Comparing the last two digits alone lets the shown century be anything.
    return {"the chip took the year " + Two(f.shown.year % 100) +
                " as leap, as it takes every year divisible by 4",
            "chip-leap-year"};
  }
  if (CenturyLost(f)) {
    const int century = f.shown.year / 100;
    std::string text;
    std::string code = "century-not-carried";
    // Century 20 here means the true year is in the 2100s, as CenturyLost requires a gap of 100:
    // the chip went from 2099 to 2000. In 2000 the century shown is 19 and the next branch
    // applies.
    if (f.century == CenturyMode::kChip && century == 20) {
      text = "the chip loaded its fixed century 20 at 99 -> 00";
      code = "chip-loaded-century-20";
    } else if (f.century == CenturyMode::kChip) {
      text = "the century " + Two(century) + " was not carried at 99 -> 00";
    } else {
      text = "the century " + Two(century) + " is plain RAM, not carried at 99 -> 00";
    }
    if (f.check == Check::kBios) text = "INT 1Ah 04h returned it as stored: " + text;
    // A start-up record that gets this far has the same bytes before and after the self test, as a
    // change has already returned above.
    if (boot) text += ", and the power-on self test left it";
    return {text, code};
  }
  return OtherDate(f);
}

// Looks at boot fallbacks first, then missed midnights, then a date taken from the BIOS; the first
// that fits is the answer.
Why DosWhy(const FailFacts& f) {
  const StartUpRecord* boot = StartUp(f);
  const RowReadings* r = f.readings;
  // The outcome alone is not enough: the date shown must still be the fallback. Once DOS has moved
  // on from it, the later causes are tried.
  if (boot && boot->dos == DosBootOutcome::kRefused && f.shown.SameDate(kDosInvalidRtcDate)) {
    return {"DOS refused the BIOS's date " + BytesDate(boot->biosRead) +
                " at boot (not a DOS date) and started at 1980-01-04",
            "dos-refused-bios-date"};
  }
  if (boot && boot->dos == DosBootOutcome::kClockNotRunning &&
      f.shown.SameDate(kDosClockNotRunning)) {
    return {"DOS started at 1980-01-01: INT 1Ah 04h reported the clock not running",
            "dos-clock-not-running"};
  }
  if (r && r->midnights && r->dosBefore) {
    const auto before = r->dosBefore->Instant();
    const auto shown = f.shown.Instant();
    if (before && shown) {
      // Both sides are cut to whole days, so the time of day does not count. From 1999-12-31 to
      // 2000-01-01 is 1 day; over 2 midnights that is one too few. A date that went back gives a
      // negative count and also lands here.
      const auto moved = (floor<days>(*shown) - floor<days>(*before)).count();
      if (moved < *r->midnights) {
        std::string text = "DOS moved its date on " + std::to_string(moved) + " day" +
                           (moved == 1 ? "" : "s") + " over " + std::to_string(*r->midnights) +
                           " midnight" + (*r->midnights == 1 ? "" : "s");
        if (r->reportTaken > 0) text += ": another program took INT 1Ah 00h's report first";
        return {text, "dos-missed-midnight"};
      }
    }
  }
  // `biosRead` is used as DOS's source only when the BIOS call came back without carry and DOS did
  // not refuse the date.
  if (boot && !boot->biosCarry && boot->dos != DosBootOutcome::kRefused) {
    std::string taken = BytesDate(boot->biosRead);
    const bool tookIt = DateText(f.shown) == taken;
    if (tookIt) {
      std::string text = "DOS took the BIOS's date " + taken + " at boot";
      // The same cause and key as in RtcWhy, so one lost DOS write is reported alike on either
      // clock. The bytes before the self test are used because the self test may change them
      // afterwards.
      if (r && r->writtenThroughDos && r->written &&
          DateText(*r->written) != BytesDate(boot->beforeSelfTest)) {
        return {text + ": the date set through DOS (" + DateText(*r->written) +
                    ") never reached the RTC",
                "dos-date-not-in-rtc"};
      }
      return {text, "dos-took-bios-date"};
    }
  }
  return OtherDate(f);
}

}  // namespace

FailReasonText FailReason(const FailFacts& f) {
  // When the date is right the time is added, since the fault must then lie there; otherwise the
  // date alone is shown.
  const std::string shown = f.shown.SameDate(f.truth) ? DateTimeText(f.shown) : DateText(f.shown);
  const Why why = f.check == Check::kDos ? DosWhy(f) : RtcWhy(f);
  return {std::string(CheckTitle(f.check)) + " shows " + shown + ": " + why.text, why.code};
}

}  // namespace kronvel::report
