/*
 * Judges one clock reading against the true time. The truth is cut to a resolution chosen from the
 * tolerance, both sides are written out as text, and the gap between them is held against the
 * tolerance. Only a fail gets a reason, worked out from the two readings, the RTC's reading if
 * there is one, and the test kind and machine traits the judge holds.
 */
#include "report/judge.h"

#include "report/fail_reasons.h"

namespace kronvel::report {

using namespace std::chrono;

CheckResult Judge::Clock(Check check, const ClockReading& shown, LocalInstant truth,
                         nanoseconds tolerance, const std::optional<ClockReading>& rtc) const {
  // The true time at the reading's own resolution: a clock shown to the
  // second is compared with the true second it is in.
  const bool toHundredths = tolerance < kToTheSecond;
  const LocalInstant due =
      toHundredths ? LocalInstant{floor<milliseconds>(truth)} : LocalInstant{floor<seconds>(truth)};
  const ClockReading trueReading = ClockReading::Of(due);
  auto text = toHundredths ? DateTimeHundredthsText : DateTimeText;

  CheckResult result{.shown = text(shown), .expected = text(trueReading), .reason = {}};
  const std::optional<LocalInstant> instant = shown.Instant();
  // A reading that gives no instant fails. The earlier is taken from the later, so fast and slow
  // clocks are treated alike, and a gap equal to the tolerance passes.
  const bool right = instant && (*instant > due ? *instant - due : due - *instant) <= tolerance;
  if (right) {
    result.verdict = Verdict::kPass;
    return result;
  }
  result.verdict = Verdict::kFail;
  result.reason = FailReason({.check = check,
                              .kind = kind_,
                              .shown = shown,
                              .truth = trueReading,
                              .rtc = rtc,
                              .traits = traits_});
  return result;
}

}  // namespace kronvel::report
