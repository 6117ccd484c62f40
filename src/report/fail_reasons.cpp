/*
 * Puts a failed clock check into one sentence: the clock, what it shows and the likely cause.
 * FailReason sends the DOS clock to DosWhy and the others to RtcWhy. Each tries the causes that
 * the machine's traits and the readings point to, and otherwise falls back on how far the time is
 * off or on the true date. Nothing is read from a machine here; the answer rests on the FailFacts
 * alone.
 */
#include "report/fail_reasons.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kronvel::report {
namespace {

// The dates DOS falls back to at boot.
constexpr ClockReading kDosInvalidRtcDate{.year = 1980, .month = 1, .day = 4};
constexpr ClockReading kDosClockNotRunning{.year = 1980, .month = 1, .day = 1};
// The year byte the range-checking self test writes over any outside 94-99.
constexpr int kYearRangeRewrite = 95;

// Exactly 100 years behind on the same month and day, as 1900-01-01 for 2000-01-01.
bool CenturyLost(const FailFacts& f) {
  return f.shown.year == f.truth.year - 100 && f.shown.month == f.truth.month &&
         f.shown.day == f.truth.day;
}

std::string TimeOff(const FailFacts& f) {
  using namespace std::chrono;
  const auto shown = f.shown.Instant();
  const auto truth = f.truth.Instant();
  if (!shown || !truth) return "the time is not a time of day";
  const auto off = duration_cast<seconds>(*shown - *truth);
  // The sign is dropped here and put into words below. Under 120 seconds the text counts seconds,
  // from there whole minutes: 150 seconds reads as 2 min.
  const long long s = std::llabs(off.count());
  char text[64];
  if (s < 120) {
    std::snprintf(text, sizeof text, "%lld s %s the true time", s,
                  off.count() < 0 ? "behind" : "ahead of");
  } else {
    std::snprintf(text, sizeof text, "%lld min %s the true time", s / 60,
                  off.count() < 0 ? "behind" : "ahead of");
  }
  return text;
}

std::string RtcWhy(const FailFacts& f) {
  // Every kind but kPowerOn is taken to have a boot behind it, so only those can blame the self
  // test.
  const bool afterBoot = f.kind != TestKind::kPowerOn;
  // A true year ending in 95 is excluded, since the rewrite would not have changed it. With a true
  // 2000, a shown 1995 or 2095 matches.
  if (f.traits.post == PostRule::kYearRange && afterBoot &&
      f.shown.year % 100 == kYearRangeRewrite && f.truth.year % 100 != kYearRangeRewrite) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "the power-on self test rewrote the year %02d, outside 94-99, as 95",
                  f.truth.year % 100);
    return text;
  }
  if (CenturyLost(f)) {
    // The repair itself can lose a century: in 2100 the year byte is 00, below 80, so the self
    // test makes it 2000.
    if (f.traits.post == PostRule::kRepairCentury && afterBoot) {
      return "the power-on self test set the century to 20 for a year below 80";
    }
    std::string why = f.traits.century == CenturyMode::kRam
                          ? "the century byte is RAM and was not carried"
                          : "the century byte was not carried";
    if (f.check == Check::kBios) {
      why = f.traits.century == CenturyMode::kRam
                ? "the BIOS reports the century byte as stored, and it is RAM and was not carried"
                : "the BIOS reports the century byte as stored, and it was not carried";
    }
    if (afterBoot) why += ", nor repaired at power-on";
    return why;
  }
  if (f.shown.SameDate(f.truth)) return TimeOff(f);
  return "the true date is " + DateText(f.truth);
}

std::string DosWhy(const FailFacts& f) {
  const bool afterBoot = f.kind != TestKind::kPowerOn;
  const std::string rtc = f.rtc ? " (" + DateText(*f.rtc) + ")" : "";
  // The fallback dates are tested before the comparison with the RTC, and only count as a cause
  // when the true date is a different one.
  if (afterBoot && f.shown.SameDate(kDosInvalidRtcDate) && !f.truth.SameDate(kDosInvalidRtcDate)) {
    return "DOS reset an invalid RTC date" + rtc + " to 1980-01-04 at boot";
  }
  if (afterBoot && f.shown.SameDate(kDosClockNotRunning) &&
      !f.truth.SameDate(kDosClockNotRunning)) {
    return "DOS started at 1980-01-01: the BIOS reported its clock not running";
  }
  if (afterBoot && f.rtc && f.rtc->SameDate(f.shown)) {
    return "DOS took the RTC's wrong date at boot";
  }
  if (f.shown.SameDate(f.truth)) return TimeOff(f);
  return "the true date is " + DateText(f.truth);
}

}  // namespace

std::string FailReason(const FailFacts& f) {
  // When the date is right the time is shown too, since the date alone would not reveal the error.
  const std::string shown = f.shown.SameDate(f.truth) ? DateTimeText(f.shown) : DateText(f.shown);
  const std::string why = f.check == Check::kDos ? DosWhy(f) : RtcWhy(f);
  return std::string(CheckTitle(f.check)) + " shows " + shown + ": " + why;
}

}  // namespace kronvel::report
