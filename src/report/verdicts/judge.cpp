// SPDX-License-Identifier: MIT
#include "report/verdicts/judge.h"

#include "pc/dos_validation.h"
#include "report/verdicts/fail_reasons.h"

namespace kronvel::report {

using namespace std::chrono;

// Judges one clock reading against the true time and fills a CheckResult with both readings, a
// verdict and, unless it passes, a reason. The tolerance also sets the resolution: below one
// second the comparison and the texts go finer than a second, otherwise they stay at whole
// seconds. The order matters: a true date no DOS can hold ends a DOS check as not checked, a near
// enough reading then passes, and what is left goes to FailReason with the machine's facts.
CheckResult Judge::Clock(Check check, const ClockReading& shown, LocalInstant truth,
                         nanoseconds tolerance, const std::optional<ClockReading>& rtc,
                         const RowReadings* readings) const {
  // The true time at the reading's own resolution: a clock shown to the
  // second is compared with the true second it is in.
  const bool toHundredths = tolerance < kToTheSecond;
  // At one second of tolerance a truth of 12:00:00.9 becomes 12:00:00, so 11:59:59 to 12:00:01
  // passes.
  const LocalInstant due =
      toHundredths ? LocalInstant{floor<milliseconds>(truth)} : LocalInstant{floor<seconds>(truth)};
  const ClockReading trueReading = ClockReading::Of(due);
  auto text = toHundredths ? DateTimeHundredthsText : DateTimeText;

  CheckResult result{.shown = text(shown),
                     .expected = text(trueReading),
                     .reason = {},
                     .reasonCode = {},
                     .shownAt = shown,
                     .expectedAt = trueReading,
                     .toHundredths = toHundredths,
                     .parts = {}};
  // No DOS can hold a date outside its calendar: what it shows is given, not judged.
  if (check == Check::kDos && !IsValidDosDate(static_cast<unsigned>(trueReading.year),
                                              static_cast<unsigned>(trueReading.month),
                                              static_cast<unsigned>(trueReading.day))) {
    result.verdict = Verdict::kNotChecked;
    result.reason = "DOS not judged: no DOS holds " + DateText(trueReading) +
                    " (its calendar runs from 1980 to 2099)";
    result.reasonCode = "no-dos-date";
    return result;
  }
  const std::optional<LocalInstant> instant = shown.Instant();
  // A reading with no instant fails here. The smaller time is taken from the larger, so early and
  // late count alike.
  const bool right = instant && (*instant > due ? *instant - due : due - *instant) <= tolerance;
  if (right) {
    result.verdict = Verdict::kPass;
    return result;
  }
  result.verdict = Verdict::kFail;
  FailReasonText reason = FailReason({.check = check,
                                      .kind = kind_,
                                      .shown = shown,
                                      .truth = trueReading,
                                      .rtc = rtc,
                                      .century = traits_.century,
                                      .readings = readings});
  result.reason = std::move(reason.text);
  result.reasonCode = std::move(reason.code);
  return result;
}

}  // namespace kronvel::report
