// SPDX-License-Identifier: MIT
#include "clock/rtc_timeline.h"

#include <cstdlib>

#include "clock/bcd.h"
#include "clock/calendar.h"
#include "clock/service_call.h"
#include "pc/services.h"

namespace kronvel {
namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;
// DOS lags the RTC by less than a second, and may be ahead of it by the tick
// its boot count was rounded up to: anything further is a clock set.
constexpr int kMostFromDos = 2;

int Wrapped(int seconds) {
  const int r = seconds % kSecondsPerDay;
  return r < 0 ? r + kSecondsPerDay : r;
}

}  // namespace

std::optional<int> ReadRtcSecondOfDay(Pc& pc) {
  const Regs r = CallService(pc, kBiosTimeVector, bios::kReadRtcTime);
  if (r.carry) return std::nullopt;
  return BcdToBin(r.ch()) * 3600 + BcdToBin(r.cl()) * 60 + BcdToBin(r.dh());
}

std::optional<RtcDateTime> RealRtcTime(const RtcTimeline& timeline, int testSecondNow,
                                       ClockDate dosDate, const ClockTime& dosTime) {
  const int counted = Wrapped(testSecondNow - timeline.testSecond);
  const int second = Wrapped(timeline.realSecond + counted);
  const int dosSecond = dosTime.Hour * 3600 + dosTime.Minute * 60 + dosTime.Second;
  // The RTC's second against DOS's, across a midnight between the two.
  int ahead = second - dosSecond;
  int dayOffset = 0;
  if (ahead < -kSecondsPerDay / 2) {
    ahead += kSecondsPerDay;
    dayOffset = 1;
  } else if (ahead > kSecondsPerDay / 2) {
    ahead -= kSecondsPerDay;
    dayOffset = -1;
  }
  if (std::abs(ahead) > kMostFromDos) return std::nullopt;
  return RtcDateTime{.date = AddDays(dosDate, dayOffset),
                     .time = {.Hour = static_cast<uint8_t>(second / 3600),
                              .Minute = static_cast<uint8_t>(second / 60 % 60),
                              .Second = static_cast<uint8_t>(second % 60),
                              .Hundredths = 0}};
}

}  // namespace kronvel
