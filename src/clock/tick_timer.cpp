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
// handed on, so the DOS date keeps moving. Setting the DOS date also writes
// the RTC on an AT: DOS 3.3 and later write the whole record, the date and
// their own time of day. The RTC has rolled over by itself and may hold a test
// date and time, so what it holds (its century byte included) is put back as
// it was. A BIOS that reports its clock not operating (carry set) returns no
// date or time, and writing those registers back would leave the RTC with
// values it never held.
void PassMidnightToDos(Pc& pc, uint8_t midnights) {
  const Regs rtcDateRead = CallService(pc, kBiosTimeVector, bios::kReadRtcDate);
  const Regs rtcTimeRead = CallService(pc, kBiosTimeVector, bios::kReadRtcTime);
  ClockDate dosDate;
  GetDosDate(pc, dosDate);
  SetDosDate(pc, AddDays(dosDate, midnights));
  if (rtcDateRead.carry || rtcTimeRead.carry) return;
  Regs rtcDate;
  rtcDate.cx = rtcDateRead.cx;
  rtcDate.dx = rtcDateRead.dx;
  CallService(pc, kBiosTimeVector, bios::kSetRtcDate, rtcDate);
  Regs rtcTime;  // DL: the daylight-saving bit as read
  rtcTime.cx = rtcTimeRead.cx;
  rtcTime.dx = rtcTimeRead.dx;
  CallService(pc, kBiosTimeVector, bios::kSetRtcTime, rtcTime);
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
