// SPDX-License-Identifier: MIT
#include "emulated/bios/bios_time_services.h"

#include <algorithm>

#include "emulated/bios/config_crc.h"
#include "pc/bcd_digits.h"
#include "pc/day_ticks.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"

namespace kronvel {
namespace {

// The century repair of the BIOSes that had one: a two-digit year below 80 is
// taken as 20xx (no source gives the window; see docs/emulated-pc.md), a
// century other than 20 repaired, 21 included.
constexpr uint8_t kRepairedCentury = 0x20;
constexpr int kFirstYearOfOldCentury = 80;
// "The standard BIOS Y2K fix": century 19 with the year 00 or 01.
constexpr uint8_t kStandardFixCentury = 0x19;
constexpr int kLastStandardFixYear = 1;
// The century a BIOS that "reverts to 1900" writes at every boot.
constexpr uint8_t kRevertedCentury = 0x19;

// The year-range self test's table of each field's smallest value; a byte
// below it is replaced by it ("pops forward at each reboot to 2094"). The
// time fields' smallest values are 00, which no byte is below.
// The table's one maximum is the century's, 20 (it takes 1994-1999 and
// 2094-2099); a century above it is lowered to it.
struct SmallestValue {
  uint8_t field;  // a date register, or kCenturyField for the machine's century byte
  uint8_t value;
  uint8_t largest = 0x99;
};
constexpr uint8_t kCenturyField = 0xFF;
constexpr SmallestValue kSmallestValues[] = {
    {.field = rtc::kDayOfMonth, .value = 0x01},
    {.field = rtc::kMonth, .value = 0x01},
    {.field = rtc::kYear, .value = 0x94},
    {.field = kCenturyField, .value = 0x19, .largest = 0x20},
};

bool CenturyNeedsRepair(uint8_t year, uint8_t century) {
  return BcdDigitsValue(year) < kFirstYearOfOldCentury && century != kRepairedCentury;
}

bool StandardFixApplies(uint8_t year, uint8_t century) {
  return century == kStandardFixCentury && BcdDigitsValue(year) <= kLastStandardFixYear;
}

}  // namespace

BiosTimeServices::BiosTimeServices(Pc& machine, MachineTime& time, const MachineTraits& traits)
    : machine_(machine),
      time_(time),
      post_(traits.post),
      century_(traits.century),
      centuryByte_(CenturyByteOf(traits.century)),
      dateRead_(traits.biosDateRead),
      report_(traits.midnight) {}

void BiosTimeServices::PowerOn() {
  SelfTest();
  Regs rtcTime;
  ReadRtcTime(rtcTime);
  uint32_t count = 0;
  if (!rtcTime.carry) {
    const int64_t seconds = BcdDigitsValue(rtcTime.ch()) * 3600 +
                            BcdDigitsValue(rtcTime.cl()) * 60 + BcdDigitsValue(rtcTime.dh());
    count = TicksForHundredthsOfDay(seconds * 100);
  }
  ticks_.Set(count, TimerTicksAt(time_.Now()));
}

void BiosTimeServices::SelfTest() {
  // A configuration CRC that does not match is reported, never rewritten:
  // the setup writes it when it saves the configuration.
  postError_ = century_ == CenturyMode::kRam37h && !ConfigCrcMatches() ? kPostErrorConfigCrc : 0;
  if (post_ == PostRule::kNone) return;
  uint8_t regB = 0;
  if (!ClockRuns(regB)) return;  // a clock that does not run is left to the setup program
  switch (post_) {
    case PostRule::kRepairCentury:
      if (CenturyNeedsRepair(ReadCmos(rtc::kYear), ReadCmos(centuryByte_))) {
        WriteCmos(centuryByte_, kRepairedCentury);
      }
      return;
    case PostRule::kStandardFix:
      if (StandardFixApplies(ReadCmos(rtc::kYear), ReadCmos(centuryByte_))) {
        WriteCmos(centuryByte_, kRepairedCentury);
      }
      return;
    case PostRule::kCentury19:
      if (ReadCmos(centuryByte_) != kRevertedCentury) WriteCmos(centuryByte_, kRevertedCentury);
      return;
    case PostRule::kYearRange:
      return RaiseToSmallestValues(regB);
    case PostRule::kNone:
      return;
  }
}

void BiosTimeServices::RaiseToSmallestValues(uint8_t regB) {
  bool setOn = false;
  for (const SmallestValue& smallest : kSmallestValues) {
    const uint8_t field = smallest.field == kCenturyField ? centuryByte_ : smallest.field;
    const int value = BcdDigitsValue(ReadCmos(field));
    const bool below = value < BcdDigitsValue(smallest.value);
    if (!below && value <= BcdDigitsValue(smallest.largest)) continue;
    if (!setOn) WriteCmos(rtc::kRegB, regB | rtc::kRegBSet);
    setOn = true;
    WriteCmos(field, below ? smallest.value : smallest.largest);
  }
  if (setOn) WriteCmos(rtc::kRegB, static_cast<uint8_t>(regB & ~rtc::kRegBSet));
}

uint16_t BiosTimeServices::ConfigCrc() {
  return kronvel::ConfigCrc([this](uint8_t index) { return ReadCmos(index); });
}

bool BiosTimeServices::ConfigCrcMatches() {
  const uint16_t stored = static_cast<uint16_t>((ReadCmos(rtc::kConfigChecksumHigh) << 8) |
                                                ReadCmos(rtc::kConfigChecksumLow));
  return stored == ConfigCrc();
}

// The line that keeps its century at 37h: what its setup does when it saves
// the configuration. The CRC is what a program reading 32h as the century finds.
void BiosTimeServices::SaveConfiguration() {
  if (century_ != CenturyMode::kRam37h) return;
  const uint16_t crc = ConfigCrc();
  WriteCmos(rtc::kConfigChecksumHigh, static_cast<uint8_t>(crc >> 8));
  WriteCmos(rtc::kConfigChecksumLow, static_cast<uint8_t>(crc & 0xFF));
}

void BiosTimeServices::ReadTickCount(Regs& regs) {
  const int64_t tick = TimerTicksAt(time_.Now());
  const uint32_t count = ticks_.CountAt(tick);
  const int64_t midnights = ticks_.TakeMidnights(tick);
  regs.cx = static_cast<uint16_t>(count >> 16);
  regs.dx = static_cast<uint16_t>(count & 0xFFFF);
  regs.setAl(MidnightByte(midnights));
}

uint8_t BiosTimeServices::MidnightByte(int64_t midnights) const {
  // Early BIOSes keep a flag; later ones count, and a byte counts no further than FFh.
  const int64_t report = report_ == MidnightReport::kFlag ? std::min<int64_t>(midnights, 1)
                                                          : std::min<int64_t>(midnights, 0xFF);
  return static_cast<uint8_t>(report);
}

void BiosTimeServices::SetTickCount(Regs& regs) {
  const uint32_t count = (static_cast<uint32_t>(regs.cx) << 16) | regs.dx;
  ticks_.Set(count, TimerTicksAt(time_.Now()));
}

uint8_t BiosTimeServices::ReadCmos(uint8_t index) {
  machine_.out(kRtcIndexPort, index);
  return machine_.in(kRtcDataPort);
}

void BiosTimeServices::WriteCmos(uint8_t index, uint8_t value) {
  machine_.out(kRtcIndexPort, index);
  machine_.out(kRtcDataPort, value);
}

bool BiosTimeServices::ClockRuns(uint8_t& regB) {
  uint8_t regA = 0;
  bool updateEnded = false;
  for (int poll = 0; poll < kUpdateWaitPolls && !updateEnded; ++poll) {
    regA = ReadCmos(rtc::kRegA);
    updateEnded = (regA & rtc::kRegAUpdateInProgress) == 0;
  }
  const uint8_t regD = ReadCmos(rtc::kRegD);
  regB = ReadCmos(rtc::kRegB);
  return updateEnded && (regA & rtc::kRegADividerMask) == rtc::kRegADivider32kHz &&
         (regD & rtc::kRegDValidRamAndTime) != 0 && (regB & rtc::kRegBSet) == 0;
}

// The RTC functions take the chip's bytes as they stand: this BIOS keeps the
// chip in the BCD 24-hour mode it sets at power-on and converts nothing. When
// the clock does not run, the read functions set carry and return nothing;
// the set functions write all the same and set carry. Real BIOSes differ here
// (several return the frozen time with carry clear); docs/emulated-pc.md says
// which behaviour each rule follows.

void BiosTimeServices::ReadRtcTime(Regs& regs) {
  uint8_t regB = 0;
  regs.carry = !ClockRuns(regB);
  if (regs.carry) return;
  regs.setDh(ReadCmos(rtc::kSeconds));
  regs.setCl(ReadCmos(rtc::kMinutes));
  regs.setCh(ReadCmos(rtc::kHours));
  regs.setDl(regB & rtc::kRegBDaylightSaving);
}

void BiosTimeServices::SetRtcTime(Regs& regs) {
  uint8_t regB = 0;
  regs.carry = !ClockRuns(regB);
  WriteCmos(rtc::kRegB, regB | rtc::kRegBSet);
  WriteCmos(rtc::kSeconds, regs.dh());
  WriteCmos(rtc::kMinutes, regs.cl());
  WriteCmos(rtc::kHours, regs.ch());
  const uint8_t daylight = regs.dl() != bios::kStandardTime ? rtc::kRegBDaylightSaving : 0;
  WriteCmos(rtc::kRegB,
            static_cast<uint8_t>((regB & ~rtc::kRegBSet & ~rtc::kRegBDaylightSaving) | daylight));
}

void BiosTimeServices::ReadRtcDate(Regs& regs) {
  uint8_t regB = 0;
  regs.carry = !ClockRuns(regB);
  if (regs.carry) return;
  regs.setDl(ReadCmos(rtc::kDayOfMonth));
  regs.setDh(ReadCmos(rtc::kMonth));
  regs.setCl(ReadCmos(rtc::kYear));
  regs.setCh(ReadCmos(centuryByte_));
  // The later repairing BIOSes repair here too, for a machine that ran through
  // the rollover: the "extended" ones keep the repair, the standard fix and
  // those that "simply misreport" only return it.
  switch (dateRead_) {
    case BiosDateRead::kAsStored:
      return;
    case BiosDateRead::kRepairCentury:
    case BiosDateRead::kReturnRepaired:
      if (!CenturyNeedsRepair(regs.cl(), regs.ch())) return;
      if (dateRead_ == BiosDateRead::kRepairCentury) WriteCmos(centuryByte_, kRepairedCentury);
      regs.setCh(kRepairedCentury);
      return;
    case BiosDateRead::kStandardFix:
      if (StandardFixApplies(regs.cl(), regs.ch())) regs.setCh(kRepairedCentury);
      return;
  }
}

void BiosTimeServices::SetRtcDate(Regs& regs) {
  uint8_t regB = 0;
  regs.carry = !ClockRuns(regB);
  WriteCmos(rtc::kRegB, regB | rtc::kRegBSet);
  WriteCmos(rtc::kDayOfMonth, regs.dl());
  WriteCmos(rtc::kMonth, regs.dh());
  WriteCmos(rtc::kYear, regs.cl());
  WriteCmos(centuryByte_, regs.ch());
  WriteCmos(rtc::kRegB, static_cast<uint8_t>(regB & ~rtc::kRegBSet));
}

// The PC/AT BIOS's alarm: CH hours, CL minutes, DH seconds in BCD; carry set
// when an alarm is already set, which is left as it was. Otherwise the alarm
// registers are written and the alarm interrupt enabled. The alarm then only
// raises AF and IRQF in the chip: with no interrupt controller modelled, no
// interrupt 4Ah follows.
void BiosTimeServices::SetAlarm(Regs& regs) {
  uint8_t regB = 0;
  const bool runs = ClockRuns(regB);
  if ((regB & rtc::kRegBAlarmInterrupt) != 0) {
    regs.carry = true;
    return;
  }
  regs.carry = !runs;
  WriteCmos(rtc::kSecondsAlarm, regs.dh());
  WriteCmos(rtc::kMinutesAlarm, regs.cl());
  WriteCmos(rtc::kHoursAlarm, regs.ch());
  WriteCmos(rtc::kRegB, static_cast<uint8_t>(regB | rtc::kRegBAlarmInterrupt));
}

void BiosTimeServices::ResetAlarm(Regs& regs) {
  const uint8_t regB = ReadCmos(rtc::kRegB);
  WriteCmos(rtc::kRegB, static_cast<uint8_t>(regB & ~rtc::kRegBAlarmInterrupt));
  regs.carry = false;
}

}  // namespace kronvel
