// SPDX-License-Identifier: MIT
#include "start_up_model.h"

#include <algorithm>
#include <cstdio>

#include "emulated/rtc/rtc_chip.h"
#include "pc/rtc_registers.h"

namespace kronvel::model {
namespace {

using namespace std::chrono;

// Each nibble is one decimal digit, 0x59 giving 59. It does no checking: 0x1A would give 20, which
// is why the bytes go through IsBcd first.
int Bcd(uint8_t byte) {
  return (byte >> 4) * 10 + (byte & 0x0F);
}

// Holds for 0 to 99 only, the two digits a byte has room for; 47 becomes 0x47.
uint8_t ToBcd(int value) {
  return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

bool IsBcd(uint8_t byte) {
  return (byte >> 4) <= 9 && (byte & 0x0F) <= 9;
}

// CRC-16 (8005h reflected, from 0) over the configuration bytes 10h-31h, as
// the line with its century at 37h keeps it at 32h-33h (the emulated stand-in).
bool ConfigCrcMatches(const std::array<uint8_t, rtc::kCmosSize>& ram) {
  uint16_t crc = 0;
  for (int index = 0x10; index <= 0x31; ++index) {
    crc ^= ram[static_cast<size_t>(index)];
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
  }
  return crc == ((ram[0x32] << 8) | ram[0x33]);
}

}  // namespace

std::string StartUpClocks::Text() const {
  const year_month_day date{dos};
  char text[80];
  std::snprintf(text, sizeof text, "RTC %02X%02X-%02X-%02X %02X:%02X:%02X, DOS %04d-%02u-%02u",
                century, year, month, day, hours, minutes, seconds, static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return postError != 0 ? text + std::string(", error ") + std::to_string(postError) : text;
}

std::optional<StartUpClocks> ExpectedStartUp(const CmosState& saved, nanoseconds off,
                                             const MachineConfig& faults) {
  const auto& ram = saved.rtc.ram;
  const uint8_t regA = ram[rtc::kRegA], regB = ram[rtc::kRegB];
  if ((regA & rtc::kRegADividerMask) != rtc::kRegADivider32kHz || saved.rtc.oscillatorStopped ||
      (regB & (rtc::kRegBSet | rtc::kRegBBinary | rtc::kRegBDaylightSaving)) != 0 ||
      (regB & rtc::kRegB24Hour) == 0) {
    return std::nullopt;
  }
  const MachineTraits& traits = saved.traits;
  const uint8_t centuryByte = CenturyByteOf(traits.century);
  for (const uint8_t index : {rtc::kSeconds, rtc::kMinutes, rtc::kHours, rtc::kDayOfMonth,
                              rtc::kMonth, rtc::kYear, centuryByte}) {
    if (!IsBcd(ram[index])) return std::nullopt;
  }
  const year_month_day chipDate{year{2000 + Bcd(ram[rtc::kYear])},
                                month{static_cast<unsigned>(Bcd(ram[rtc::kMonth]))},
                                day{static_cast<unsigned>(Bcd(ram[rtc::kDayOfMonth]))}};
  if (!chipDate.ok() || Bcd(ram[rtc::kHours]) > 23 || Bcd(ram[rtc::kMinutes]) > 59 ||
      Bcd(ram[rtc::kSeconds]) > 59) {
    return std::nullopt;
  }

  // The updates that end within the time off: the next begins `untilUpdate`
  // after the instant saved and ends one update cycle later.
  const nanoseconds firstEnd = saved.rtc.untilUpdate + RtcChip::kUpdateCycle;
  int64_t updates = 0;
  if (!faults.clockStopped) {
    const nanoseconds phase = ((off - firstEnd) % seconds{1} + seconds{1}) % seconds{1};
    // An update that ends just after the power-on may fall among the
    // start-up's own reads: too close to call.
    if (phase > seconds{1} - 1ms) return std::nullopt;
    if (off >= firstEnd) updates = (off - firstEnd) / seconds{1} + 1;
  }
  const sys_seconds before = sys_days{chipDate} + hours{Bcd(ram[rtc::kHours])} +
                             minutes{Bcd(ram[rtc::kMinutes])} + seconds{Bcd(ram[rtc::kSeconds])};
  const sys_seconds after = before + seconds{updates};
  constexpr sys_days kChipLeapDay2100 = year{2100} / March / 1;  // the chip's 2100-02-29
  if (after >= sys_days{kChipLeapDay2100} - days{1}) return std::nullopt;

  const sys_days afterDay = floor<days>(after);
  const year_month_day date{afterDay};
  const hh_mm_ss time{after - afterDay};
  const int yearsOn = static_cast<int>(date.year()) - 2000;
  int century = Bcd(ram[centuryByte]);
  // The chip with a century byte loads 20 at 99 -> 00; a century counter steps.
  if (traits.century == CenturyMode::kChip && yearsOn >= 100) century = 20;
  if (traits.century == CenturyMode::kCounter && yearsOn >= 100) century = (century + 1) % 100;
  int twoDigitYear = yearsOn % 100;
  StartUpClocks clocks{.century = 0,
                       .year = 0,
                       .month = ToBcd(static_cast<int>(static_cast<unsigned>(date.month()))),
                       .day = ToBcd(static_cast<int>(static_cast<unsigned>(date.day()))),
                       .hours = ToBcd(static_cast<int>(time.hours().count())),
                       .minutes = ToBcd(static_cast<int>(time.minutes().count())),
                       .seconds = ToBcd(static_cast<int>(time.seconds().count())),
                       .dos = year{1980} / January / 1,
                       .postError = 0};
  if (traits.century == CenturyMode::kRam37h && !ConfigCrcMatches(ram)) clocks.postError = 162;

  // A BIOS whose clock does not answer (carry) leaves the date alone, and DOS
  // starts at its epoch.
  const bool biosAnswers = !faults.clockStopped && !faults.updateFlagStuck;
  if (biosAnswers) {
    auto lowYearWithout20 = [&] { return twoDigitYear < 80 && century != 20; };
    switch (traits.post) {
      case PostRule::kNone:
        break;
      case PostRule::kRepairCentury:
        if (lowYearWithout20()) century = 20;
        break;
      case PostRule::kYearRange:
        // Each field's smallest value: year 94, century 19 (day and month are
        // real here); the century's largest, 20.
        twoDigitYear = std::max(twoDigitYear, 94);
        century = std::clamp(century, 19, 20);
        break;
      case PostRule::kStandardFix:
        if (century == 19 && twoDigitYear <= 1) century = 20;
        break;
      case PostRule::kCentury19:
        century = 19;
        break;
    }
    int dosCentury = century;
    if (traits.biosDateRead == BiosDateRead::kStandardFix) {
      if (century == 19 && twoDigitYear <= 1) dosCentury = 20;
    } else if (traits.biosDateRead != BiosDateRead::kAsStored && lowYearWithout20()) {
      dosCentury = 20;
      if (traits.biosDateRead == BiosDateRead::kRepairCentury) century = 20;
    }
    // The DOS that hooks 04h gives its own boot 20xx for 1900-1979.
    if (traits.dosBoot == DosBootRule::kHookCentury && dosCentury == 19 && twoDigitYear <= 79) {
      dosCentury = 20;
    }
    int dosYear = dosCentury * 100 + twoDigitYear;
    if (traits.dosBoot == DosBootRule::kMapNineteens && dosYear >= 1900 && dosYear <= 1979) {
      dosYear += 100;
    }
    if (traits.dosBoot == DosBootRule::kRepair1900 && dosYear == 1900) {
      dosYear = 2000;
      century = 20;
    }
    const year_month_day dosDate{year{dosYear}, date.month(), date.day()};
    clocks.dos = dosYear >= 1980 && dosYear <= 2099 && dosDate.ok() ? sys_days{dosDate}
                                                                    : sys_days{year{1980} / 1 / 4};
  }
  clocks.century = ToBcd(century);
  clocks.year = ToBcd(twoDigitYear);
  return clocks;
}

}  // namespace kronvel::model
