// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "pc/rtc_registers.h"

// The ways real PCs of the 1980s and 1990s differed in keeping the date. A
// machine is one choice of each; the profiles table names the choices that
// real machines made together.
namespace kronvel {

// Where the machine keeps the century, and whether anything carries it at the
// chip's rollover from 99 to 00.
enum class CenturyMode : uint8_t {
  kRam,      // plain RAM at 32h, the AT's convention: never carried
  kChip,     // the chip's century byte at 32h, loaded with the value 20 at 99 -> 00
  kCounter,  // a century counter in the chip's second bank (48h), stepped 00-99;
             // 32h is plain RAM the BIOS does not use
  kRam37h,   // plain RAM at 37h, never carried; 32h-33h hold a CRC of the
             // configuration bytes 10h-31h, which the power-on self test checks
};

// The CMOS byte the BIOS reads and writes the century in.
constexpr uint8_t CenturyByteOf(CenturyMode mode) {
  switch (mode) {
    case CenturyMode::kCounter:
      return rtc::kCenturyCounter;
    case CenturyMode::kRam37h:
      return rtc::kCenturyAt37h;
    case CenturyMode::kRam:
    case CenturyMode::kChip:
      break;
  }
  return rtc::kCentury;
}

// What interrupt 1Ah function 00h reports in AL after midnight: a flag set to 1
// (the original BIOS, and most others) or the number of midnights passed (a few).
enum class MidnightReport : uint8_t { kFlag, kCount };

// The Sunday in April on which the chip's daylight saving (DSE) goes from
// 01:59:59 to 03:00:00: the last (the MC146818A's data sheet) or the first
// (the later DS12887's). Both fall back on the last Sunday of October.
enum class DaylightSavingSpring : uint8_t { kLastSundayOfApril, kFirstSundayOfApril };

// Whether setting the DOS date or time also sets the CMOS clock: DOS 3.3 and
// later write the whole date-and-time record through the BIOS, earlier DOS
// versions only their own clock.
enum class DosVersion : uint8_t { kBefore3_3, k3_3OrLater };

// What the BIOS's power-on self test does with the RTC's date.
enum class PostRule : uint8_t {
  kNone,           // reads it and leaves it alone
  kRepairCentury,  // a year below 80 with a century other than 20 gets century 20
  kYearRange,      // a byte below its field's smallest value (day 01, month 01,
                   // year 94, century 19) is replaced by that value, a century
                   // above 20 lowered to 20
  kCentury19,      // the century is set back to 19 at every boot
  kStandardFix,    // century 19 with the year 00 or 01 gets century 20
};

// What interrupt 1Ah function 04h does with a date whose century it takes
// for wrong.
enum class BiosDateRead : uint8_t {
  kAsStored,        // returns the century byte as stored
  kRepairCentury,   // a year below 80, century not 20: returns 20, writes it back
  kReturnRepaired,  // a year below 80, century not 20: returns 20, writes nothing
  kStandardFix,     // century 19 with the year 00 or 01: returns 20, writes nothing
};

// How DOS (or the operating system on it) takes its date at boot from
// interrupt 1Ah function 04h, and whether it changes that function for every
// program. Either way a date that is still not a DOS date
// (1980-01-01 .. 2099-12-31) becomes 1980-01-04, the RTC left as it is; a
// clock that does not run (carry) gives 1980-01-01.
enum class DosBootRule : uint8_t {
  kAsRead,        // the BIOS's date as it reads
  kMapNineteens,  // the years 1900-1979 are read as 2000-2079
  kRepair1900,    // a date in 1900 exactly gets century 20, written back to the RTC
  kHookCentury,   // DOS hooks 04h for good: the years 1900-1979 are returned as
                  // 2000-2079 to every caller, DOS's boot among them; nothing is
                  // written, so the RTC at its ports keeps 19
};

// What DOS makes of AL from interrupt 1Ah function 00h: the number of days to
// move its date on (DOS 5 and later), or a flag worth one day whatever it says.
enum class DosMidnight : uint8_t { kCount, kFlag };

// The years the BIOS's setup screen takes: up to 2099, or only up to 1999.
enum class SetupYears : uint8_t { kTo2099, kTo1999 };
// Whether the BIOS's setup screen takes the DOS epoch, 1980-01-01.
enum class SetupEpoch : uint8_t { kTakes, kRefuses };

// One machine: a choice of each trait. The default is the classic PC/AT with
// its MC146818A, on which nothing is repaired.
struct MachineTraits {
  CenturyMode century = CenturyMode::kRam;
  PostRule post = PostRule::kNone;
  BiosDateRead biosDateRead = BiosDateRead::kAsStored;
  MidnightReport midnight = MidnightReport::kFlag;
  DosBootRule dosBoot = DosBootRule::kAsRead;
  DaylightSavingSpring daylightSavingSpring = DaylightSavingSpring::kLastSundayOfApril;
  // A DOS of the Windows 3.1 era: 5 or 6, so 3.3 or later and counting midnights.
  DosVersion dos = DosVersion::k3_3OrLater;
  DosMidnight dosMidnight = DosMidnight::kCount;
  SetupYears setupYears = SetupYears::kTo2099;
  SetupEpoch setupEpoch = SetupEpoch::kTakes;
  // The processor's speed, for a program the machine runs: its clock, and the
  // clocks an instruction takes on average. Waiting for an update or a tick
  // takes a program the machine time its instructions took at that speed.
  uint32_t cpuHz = 8'000'000;
  uint8_t cpuClocksPerInstruction = 5;

  friend bool operator==(const MachineTraits&, const MachineTraits&) = default;
};

}  // namespace kronvel
