// SPDX-License-Identifier: MIT
#include "clock/tick_timer.h"

#include <array>
#include <cstdint>
#include <vector>

#include "clock/calendar.h"
#include "clock/clock_readers.h"
#include "clock/clock_writers.h"
#include "clock/rtc_access.h"
#include "clock/service_call.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"

namespace kronvel {
namespace {

constexpr int64_t kDay = bios::kTicksPerDay;

// The registers DOS 3.3's clock driver writes with a date: the time, the date
// with its century wherever the machine keeps it (32h, 37h, or the counter at
// 48h), and register B (SET, and daylight saving from its DL).
constexpr std::array<uint8_t, 10> kDosRecordRegisters = {
    rtc::kSeconds, rtc::kMinutes, rtc::kHours,        rtc::kDayOfMonth,     rtc::kMonth,
    rtc::kYear,    rtc::kCentury, rtc::kCenturyAt37h, rtc::kCenturyCounter, rtc::kRegB};

// Function 00h reports midnight to whoever reads the count first, and DOS
// learns of a new day only from that report. The report this read took is
// handed on, so the DOS date keeps moving. Setting the DOS date also writes
// the RTC on an AT: DOS 3.3 and later write the whole record, the date and
// their own time of day. The RTC has rolled over by itself and may hold a test
// date and time, so every byte the DOS call changed is put back as the
// machine made it, and no other is written. They are read at the ports, not
// through the BIOS: a BIOS that repairs the century when its date is read
// would make that read the repair, which is the machine's to make or not.
void PassMidnightToDos(Pc& pc, uint8_t midnights) {
  std::array<uint8_t, kDosRecordRegisters.size()> kept{};
  ReadRtcBytes(pc, kDosRecordRegisters, kept);
  ClockDate dosDate;
  GetDosDate(pc, dosDate);
  SetDosDate(pc, AddDays(dosDate, midnights));
  std::array<uint8_t, kDosRecordRegisters.size()> after{};
  ReadRtcBytes(pc, kDosRecordRegisters, after);
  std::vector<uint8_t> changed;
  std::vector<uint8_t> back;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (after[i] == kept[i]) continue;
    changed.push_back(kDosRecordRegisters[i]);
    back.push_back(kept[i]);
  }
  if (!changed.empty()) WriteRtcBytes(pc, changed, back);
}

// Samples come about a second apart; a tick held up by a slow machine or a
// busy window comes late by seconds, rarely by a minute. A rise beyond five
// minutes is another program setting the clock forward. The bound is also
// the largest error a clock set within it can cause.
constexpr int64_t kMaxTicksBetweenSamples = kDay / (24 * 12);

// The low-byte difference of two samples: all that a sample across a clock
// set by another program can be trusted with (at most 255 ticks, about 14 s).
int64_t LowByteTicks(uint16_t lastLow, uint16_t low) {
  return static_cast<uint8_t>((low & 0xFF) - (lastLow & 0xFF));
}

// The ticks that passed between two samples. AL of function 00h is a flag on
// some BIOSes and a count of midnights on others; without a report, a count
// that went down from near the end of the day to near its start passed a
// midnight whose report someone else took. The time from the last sample to
// this one, across at most one midnight, has to fit between two samples, or
// the clock was set. Two midnights or more counted by the BIOS mean the
// samples were days apart: the count is taken as it stands.
int64_t ElapsedTicks(uint32_t last, uint16_t lastLow, uint32_t count, uint16_t low,
                     uint8_t midnights) {
  const int64_t rise = static_cast<int64_t>(count) - last;
  if (midnights > 1) return midnights * kDay + rise;
  const int64_t crossing = (midnights != 0 || rise < 0 ? kDay : 0) + rise;
  if (crossing <= kMaxTicksBetweenSamples) return crossing;
  return LowByteTicks(lastLow, low);
}

}  // namespace

void TTickTimer::Read(Pc& pc, bool Accumulate) {
  const Regs r = CallService(pc, kBiosTimeVector, bios::kReadTickCount);
  const uint32_t count = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
  const int64_t elapsed = ElapsedTicks(LastTicks, LastLow, count, r.dx, r.al());

  LastLow = r.dx;
  LastTicks = count;
  if (r.al() != 0) {
    PassMidnightToDos(pc, r.al());
    // The tick reads the data port next to count other programs' accesses;
    // the services just called selected other registers, so register D is
    // selected again, as the tick's own last read leaves it.
    ReadRtcRegister(pc, rtc::kRegD);
  }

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
