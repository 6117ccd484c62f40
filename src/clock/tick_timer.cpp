#include "clock/tick_timer.h"

#include <cstdint>

#include "clock/calendar.h"
#include "clock/clock_readers.h"
#include "clock/clock_writers.h"
#include "clock/service_call.h"
#include "platform/services.h"

namespace kronvel {
namespace {

constexpr int64_t kDay = bios::kTicksPerDay;

// Function 00h reports midnight to whoever reads the count first, and DOS
// learns of a new day only from that report. The report this read took is
// handed on, so the DOS date keeps moving. Setting the DOS date also writes the
// RTC date on an AT; the RTC has rolled over by itself, so what it holds (its
// century byte included) is put back as it was. A BIOS that reports its clock
// not operating (carry set) returns no date, and writing those registers back
// would leave the RTC with a date it never held.
void PassMidnightToDos(Pc& pc, uint8_t midnights) {
  const Regs rtcRead = CallService(pc, kBiosTimeVector, bios::kReadRtcDate);
  ClockDate dosDate;
  GetDosDate(pc, dosDate);
  SetDosDate(pc, AddDays(dosDate, midnights));
  if (rtcRead.carry) return;
  Regs rtcDate;
  rtcDate.cx = rtcRead.cx;
  rtcDate.dx = rtcRead.dx;
  CallService(pc, kBiosTimeVector, bios::kSetRtcDate, rtcDate);
}

}  // namespace

void TTickTimer::Read(Pc& pc, bool Accumulate) {
  const Regs r = CallService(pc, kBiosTimeVector, bios::kReadTickCount);
  const uint32_t count = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
  // AL is a flag on some BIOSes and a count of midnights on others. A count
  // that went down without a report means someone else took the report.
  const uint8_t midnights = r.al();
  const int64_t wraps = midnights != 0 ? midnights : (count < LastTicks ? 1 : 0);
  const int64_t elapsed = wraps * kDay + count - static_cast<int64_t>(LastTicks);

  LastLow = r.dx;
  LastTicks = count;
  if (midnights != 0) PassMidnightToDos(pc, midnights);

  if (Accumulate && elapsed > 0) {
    const int64_t total = static_cast<int64_t>(Ticks) + elapsed;
    Days += static_cast<uint32_t>(total / kDay);
    Ticks = static_cast<uint32_t>(total % kDay);
  }
}

void TTickTimer::Mark(Pc& pc) {
  Read(pc, false);
  Ticks = LastTicks % kDay;
  Days = 0;
}

void TTickTimer::Apply(Pc& pc) {
  const uint32_t count = Ticks % kDay;
  Regs r;
  r.cx = static_cast<uint16_t>(count >> 16);
  r.dx = static_cast<uint16_t>(count & 0xFFFF);
  CallService(pc, kBiosTimeVector, bios::kSetTickCount, r);
}

}  // namespace kronvel
