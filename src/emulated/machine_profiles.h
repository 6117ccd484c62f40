// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "emulated/machine_traits.h"

namespace kronvel {

// A named machine: a coherent set of traits that real PCs had together.
struct MachineProfile {
  std::string_view name;     // what KRONVEL_MACHINE=profile= takes
  std::string_view summary;  // one line for lists and reports
  MachineTraits traits;
};

// From the classic AT, on which nothing is repaired, to a machine on which
// every clock is right. Each row says which machines behaved so. The machines
// of the 1990s mostly had the later compatible chip with its own battery, whose
// daylight saving springs forward on the first Sunday of April; all but the
// early AT run a DOS of the Windows 3.1 era (5 or 6: 3.3 or later, counting
// midnights). Each runs at the speed of its era's processor: the AT's 286 at 6
// or 8 MHz (10 on the line with the century at 37h), a 486 of 66 MHz in the
// mid-1990s, a Pentium of 100 MHz after, 300 MHz for the late 1990s' ready
// machines; about 5 clocks an instruction on a 286, 2 on a 486, 1 on a Pentium.
inline constexpr std::array kMachineProfiles{
    // The AT and its clones up to the early 1990s, with the MC146818A: the BIOS
    // has no century code, so the century byte stays 19 through the rollover
    // with the power on or off, and DOS refuses the date the RTC then shows. Its
    // timer sets the midnight flag, as the original BIOS and most others did.
    MachineProfile{
        .name = "at",
        .summary = "classic AT: nothing repaired",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kLastSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 8'000'000,
                   .cpuClocksPerInstruction = 5},
    },
    // The first ATs under the DOS they shipped with (before 3.3): setting the
    // DOS date or time changes DOS's clock alone, never the RTC, and DOS takes
    // the midnight report as a flag. Their setup program takes no year after 1999.
    MachineProfile{
        .name = "early-at",
        .summary = "early AT: DOS before 3.3 never sets the RTC",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kLastSundayOfApril,
                   .dos = DosVersion::kBefore3_3,
                   .dosMidnight = DosMidnight::kFlag,
                   .setupYears = SetupYears::kTo1999,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 6'000'000,
                   .cpuClocksPerInstruction = 5},
    },
    // The releases of a widely used BIOS family from mid-1995 to late 1996:
    // the self test sets century 20 for a year below 80, so the rollover is
    // right after a boot, but a program reading INT 1Ah 04h while the machine
    // runs through midnight still gets 19 until the next boot.
    MachineProfile{
        .name = "post-repair",
        .summary = "BIOS repairs the century at power-on only",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kRepairCentury,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 100'000'000,
                   .cpuClocksPerInstruction = 1},
    },
    // The same family's releases from late 1996 on ("extended" support): the
    // repair is made when INT 1Ah 04h reads the date too, and written back,
    // because common test programs read through it.
    MachineProfile{
        .name = "bios-repair",
        .summary = "BIOS repairs the century at power-on and when read",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kRepairCentury,
                   .biosDateRead = BiosDateRead::kRepairCentury,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 100'000'000,
                   .cpuClocksPerInstruction = 1},
    },
    // BIOSes with what was called the standard Y2K fix: INT 1Ah 04h returns
    // century 20 for a year below 80 but writes nothing back, so the BIOS's
    // date is right while the RTC at its ports still shows 19xx.
    MachineProfile{
        .name = "returned-fix",
        .summary = "BIOS returns century 20 when read, the RTC keeps 19",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kReturnRepaired,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 100'000'000,
                   .cpuClocksPerInstruction = 1},
    },
    // A commonly used BIOS of the mid-1990s whose self test holds a table of
    // each field's smallest value (year 94, century 19, day and month 01) and
    // replaces a byte below it: after the rollover the year pops forward to
    // 1994 (century not carried), or to 2094 for a date set in 2000.
    MachineProfile{
        .name = "year-range",
        .summary = "BIOS raises a year below 94 to 94 at power-on",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kYearRange,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 66'000'000,
                   .cpuClocksPerInstruction = 2},
    },
    // BIOSes that set the century back to 19 at every boot: a date set right
    // in 2000 comes back as 1900 after a power cycle.
    MachineProfile{
        .name = "revert-1900",
        .summary = "BIOS sets the century to 19 at every boot",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kCentury19,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 100'000'000,
                   .cpuClocksPerInstruction = 1},
    },
    // Later chipsets with a century byte at 32h that the chip loads with the
    // fixed value 20 at the year's 99 -> 00 (right for 2000, so 2100 shows 2000
    // again); the BIOS still only reports it.
    MachineProfile{
        .name = "chip-century",
        .summary = "chipset loads century 20 at the rollover",
        .traits = {.century = CenturyMode::kChip,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 100'000'000,
                   .cpuClocksPerInstruction = 1},
    },
    // Machines of another line that kept the century at 37h, with 32h-33h the
    // checksum of their configuration: the BIOS and DOS are right, a program
    // reading the century at 32h finds a meaningless value.
    MachineProfile{
        .name = "century-37h",
        .summary = "century kept at 37h, 32h a checksum",
        .traits = {.century = CenturyMode::kRam37h,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kLastSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 10'000'000,
                   .cpuClocksPerInstruction = 5},
    },
    // One of the few BIOSes that count the midnights instead of keeping a
    // flag, under a later DOS kernel (releases of 2008 on) that maps the BIOS
    // years 1900-1979 to 2000-2079 at boot: DOS is right after a power-off
    // rollover, the RTC is not. No DOS of 1990-2000 mapped the years.
    MachineProfile{
        .name = "counting",
        .summary = "counting BIOS under a later DOS kernel mapping 1900-1979",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kCount,
                   .dosBoot = DosBootRule::kMapNineteens,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 100'000'000,
                   .cpuClocksPerInstruction = 1},
    },
    // A BIOS without century code under a later operating system that sets
    // century 20 at boot when the RTC reads a date in 1900, and only then: a
    // machine left off into 1901 is not repaired.
    MachineProfile{
        .name = "os-repair",
        .summary = "the operating system repairs exactly 1900 at boot",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kRepair1900,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 100'000'000,
                   .cpuClocksPerInstruction = 1},
    },
    // Machines sold as ready for the year 2000 from the late 1990s: a chipset
    // century, a BIOS that repairs at power-on and when read, and a counting
    // midnight report. The BIOS's repair takes any year below 80 for 20xx, so
    // 2100 comes back as 2000 at the next boot: right to the end of 2099, as sold.
    MachineProfile{
        .name = "y2k-ready",
        .summary = "every clock right up to 2099",
        .traits = {.century = CenturyMode::kChip,
                   .post = PostRule::kRepairCentury,
                   .biosDateRead = BiosDateRead::kRepairCentury,
                   .midnight = MidnightReport::kCount,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kCount,
                   .setupYears = SetupYears::kTo2099,
                   .setupEpoch = SetupEpoch::kTakes,
                   .cpuHz = 300'000'000,
                   .cpuClocksPerInstruction = 1},
    },
};

// The machine when nothing chooses another: the classic AT.
inline constexpr const MachineProfile& kDefaultMachineProfile = kMachineProfiles[0];

// The row of that name, or null.
const MachineProfile* FindMachineProfile(std::string_view name);

// "at, post-repair, ...": every name, for messages.
std::string MachineProfileNames();

}  // namespace kronvel
