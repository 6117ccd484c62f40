// SPDX-License-Identifier: MIT
#include "emulated/dos/dos_clock.h"

#include "pc/bcd_digits.h"
#include "pc/day_ticks.h"
#include "pc/dos_validation.h"
#include "pc/services.h"

namespace kronvel {
namespace {

using namespace std::chrono;

constexpr sys_days kDosEpoch = year{1980} / January / 1;
// The clock driver's answer to an RTC date it refuses (the RTC is left as it is).
constexpr sys_days kRefusedRtcDate = year{1980} / January / 4;
// The years a mapping DOS takes as the next century.
constexpr int kFirstMappedYear = 1900;
constexpr int kLastMappedYear = 1979;
constexpr int kMappedYears = 100;
// The year a repairing operating system takes for 2000, and the century it writes.
constexpr int kRepairedYear = 1900;
constexpr uint8_t kRepairedCentury = 0x20;

Regs BiosCall(Pc& machine, uint8_t function, Regs regs = {}) {
  regs.setAh(function);
  machine.intr(kBiosTimeVector, regs);
  return regs;
}

}  // namespace

void DosClock::PowerOn(DosBootRule rule) {
  Regs rtc = BiosCall(machine_, bios::kReadRtcDate);
  bootRead_ = rtc;
  if (rtc.carry) {
    date_ = kDosEpoch;
    bootOutcome_ = DosBootOutcome::kClockNotRunning;
    return;
  }
  int fullYear = BcdDigitsValue(rtc.ch()) * 100 + BcdDigitsValue(rtc.cl());
  const int month = BcdDigitsValue(rtc.dh());
  const int day = BcdDigitsValue(rtc.dl());
  bootOutcome_ = DosBootOutcome::kTook;
  if (rule == DosBootRule::kMapNineteens && fullYear >= kFirstMappedYear &&
      fullYear <= kLastMappedYear) {
    fullYear += kMappedYears;
    bootOutcome_ = DosBootOutcome::kMapped;
  } else if (rule == DosBootRule::kRepair1900 && fullYear == kRepairedYear) {
    // Only exactly 1900: "not invoked beyond the year 2000".
    rtc.setAh(bios::kSetRtcDate);
    rtc.setCh(kRepairedCentury);
    machine_.intr(kBiosTimeVector, rtc);
    fullYear += kMappedYears;
    bootOutcome_ = DosBootOutcome::kRepaired1900;
  }
  if (IsValidDosDate(fullYear, month, day)) {
    date_ = sys_days{year{fullYear} / month / day};
  } else {
    date_ = kRefusedRtcDate;
    bootOutcome_ = DosBootOutcome::kRefused;
  }
}

uint32_t DosClock::ReadTickCount() {
  const Regs r = BiosCall(machine_, bios::kReadTickCount);
  // A flag reports one midnight, a counting BIOS each of them; a DOS that
  // takes AL as a flag moves on one day whatever it says.
  date_ += days{midnight_ == DosMidnight::kFlag ? (r.al() != 0 ? 1 : 0) : r.al()};
  return (static_cast<uint32_t>(r.cx) << 16) | r.dx;
}

void DosClock::GetDate(Regs& regs) {
  ReadTickCount();
  const year_month_day ymd{date_};
  regs.cx = static_cast<uint16_t>(static_cast<int>(ymd.year()));
  regs.setDh(static_cast<uint8_t>(static_cast<unsigned>(ymd.month())));
  regs.setDl(static_cast<uint8_t>(static_cast<unsigned>(ymd.day())));
  regs.setAl(static_cast<uint8_t>(weekday{date_}.c_encoding()));  // 0 = Sunday
}

void DosClock::SetDate(Regs& regs) {
  const unsigned fullYear = regs.cx;
  if (refusesDates_ || !IsValidDosDate(fullYear, regs.dh(), regs.dl())) {
    regs.setAl(dos::kRejected);
    return;
  }
  regs.setAl(dos::kAccepted);
  if (version_ == DosVersion::kBefore3_3) {
    date_ = sys_days{year{static_cast<int>(fullYear)} / month{regs.dh()} / day{regs.dl()}};
    return;
  }
  // The record takes the time of day as DOS holds it now; reading it takes any
  // midnight report with it, so none is left to move the new date on later.
  const int64_t now = HundredthsOfDayForTicks(ReadTickCount());
  date_ = sys_days{year{static_cast<int>(fullYear)} / month{regs.dh()} / day{regs.dl()}};
  WriteRtcRecord(now);
}

void DosClock::GetTime(Regs& regs) {
  int64_t hundredths = HundredthsOfDayForTicks(ReadTickCount());
  regs.setDl(static_cast<uint8_t>(hundredths % 100));
  hundredths /= 100;
  regs.setDh(static_cast<uint8_t>(hundredths % 60));
  hundredths /= 60;
  regs.setCl(static_cast<uint8_t>(hundredths % 60));
  regs.setCh(static_cast<uint8_t>(hundredths / 60));
}

void DosClock::SetTime(Regs& regs) {
  if (refusesTimes_ || !IsValidDosTime(regs.ch(), regs.cl(), regs.dh(), regs.dl())) {
    regs.setAl(dos::kRejected);
    return;
  }
  regs.setAl(dos::kAccepted);
  // The record takes the date as DOS holds it now, moved on by a midnight
  // still unreported; before 3.3 setting the count clears that report.
  if (version_ == DosVersion::k3_3OrLater) ReadTickCount();
  const int64_t hundredths =
      ((regs.ch() * 60 + regs.cl()) * 60 + regs.dh()) * int64_t{100} + regs.dl();
  const uint32_t ticks = TicksForHundredthsOfDay(hundredths);
  Regs count;
  count.cx = static_cast<uint16_t>(ticks >> 16);
  count.dx = static_cast<uint16_t>(ticks & 0xFFFF);
  BiosCall(machine_, bios::kSetTickCount, count);
  if (version_ == DosVersion::k3_3OrLater) WriteRtcRecord(hundredths);
}

// DOS 3.3 on: the clock driver takes the whole record, so setting the date
// also writes the time, and setting the time the date (the interrupt list's
// notes on 2Bh and 2Dh).
void DosClock::WriteRtcRecord(int64_t hundredthsOfDay) {
  const int64_t seconds = hundredthsOfDay / 100;
  Regs time;
  time.setCh(ToPackedBcd(static_cast<int>(seconds / 3600)));
  time.setCl(ToPackedBcd(static_cast<int>(seconds / 60 % 60)));
  time.setDh(ToPackedBcd(static_cast<int>(seconds % 60)));
  time.setDl(bios::kStandardTime);
  BiosCall(machine_, bios::kSetRtcTime, time);

  const year_month_day ymd{date_};
  const int fullYear = static_cast<int>(ymd.year());
  Regs date;
  date.setCh(ToPackedBcd(fullYear / 100));
  date.setCl(ToPackedBcd(fullYear % 100));
  date.setDh(ToPackedBcd(static_cast<int>(static_cast<unsigned>(ymd.month()))));
  date.setDl(ToPackedBcd(static_cast<int>(static_cast<unsigned>(ymd.day()))));
  BiosCall(machine_, bios::kSetRtcDate, date);
}

}  // namespace kronvel
