#pragma once

#include <cstdint>

// The ways real PCs of the 1980s and 1990s differed in keeping the date. A
// machine is one choice of each; the profiles table names the choices that
// real machines made together.
namespace kronvel {

// Whether the century byte at CMOS 32h is plain RAM (the classic chip) or
// carried on by the chipset at the rollover from 99 to 00.
enum class CenturyMode : uint8_t { kRam, kChip };

// What interrupt 1Ah function 00h reports in AL after midnight: a flag set to 1
// (early BIOSes) or the number of midnights passed (later ones).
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
  kYearRange,      // a year byte outside 94-99 is rewritten as 95, the century left alone
};

// Whether interrupt 1Ah function 04h returns the century byte as stored, or
// first repairs it by the same rule as the POST (a year below 80 gets century
// 20, written back to the RTC).
enum class BiosDateRead : uint8_t { kAsStored, kRepairCentury };

// How DOS takes its date at boot from interrupt 1Ah function 04h. Either way a
// date that is still not a DOS date (1980-01-01 .. 2099-12-31) becomes
// 1980-01-04, the RTC left as it is; a clock that does not run (carry) gives
// 1980-01-01.
enum class DosBootRule : uint8_t {
  kAsRead,        // the BIOS's date as it reads
  kMapNineteens,  // the years 1900-1979 are read as 2000-2079
};

// One machine: a choice of each trait. The default is the classic PC/AT with
// its MC146818A, on which nothing is repaired.
struct MachineTraits {
  CenturyMode century = CenturyMode::kRam;
  PostRule post = PostRule::kNone;
  BiosDateRead biosDateRead = BiosDateRead::kAsStored;
  MidnightReport midnight = MidnightReport::kFlag;
  DosBootRule dosBoot = DosBootRule::kAsRead;
  DaylightSavingSpring daylightSavingSpring = DaylightSavingSpring::kLastSundayOfApril;
  // A DOS of the Windows 3.1 era.
  DosVersion dos = DosVersion::k3_3OrLater;

  friend bool operator==(const MachineTraits&, const MachineTraits&) = default;
};

}  // namespace kronvel
