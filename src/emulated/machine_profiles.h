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
// every clock is right. Each row says which machines behaved so, and on what
// source (docs/emulated-pc.md gives them); no source ranks the rarer rows
// against each other. The machines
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
    // the midnight report as a flag (DOS before 5).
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
                   .setupYears = SetupYears::kTo2099,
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
    // What one write-up calls "the standard BIOS Y2K fix": the self test sets
    // century 20 when it is 19 and the year 00 or 01, and INT 1Ah 04h "adjusts
    // its result fields in the same way" without writing them: between the
    // rollover and the next boot the BIOS's date is right, the RTC's 1900.
    MachineProfile{
        .name = "standard-fix",
        .summary = "the standard BIOS fix: century 19 repaired for the year 00 or 01",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kStandardFix,
                   .biosDateRead = BiosDateRead::kStandardFix,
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
    // BIOSes that "simply misreport the hardware date": INT 1Ah 04h returns
    // century 20 and writes nothing, at boot too, so the operating system's
    // date is right "even though the CMOS RTC still shows 1900". Which years
    // they took for 20xx no source says; below 80 is a window some software used.
    MachineProfile{
        .name = "misreport",
        .summary = "BIOS misreports century 20, the RTC keeps 19",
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
    // A commonly used BIOS's releases of mid-1994 to the end of 1995, whose self
    // test holds a table of each field's smallest value (year 94, century 19,
    // day and month 01) and replaces a byte below it: after the rollover the
    // year pops forward to 1994 (century not carried), or to 2094 for a date
    // set in 2000. The one source of a setup that takes no year after 1999
    // ties it to this BIOS.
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
                   .setupYears = SetupYears::kTo1999,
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
    // Machines of another line that kept the century at 37h, with 32h-33h a
    // CRC of their configuration: the BIOS keeps no century code, a program
    // reading the century at 32h finds the CRC, and one writing it there
    // damages the CRC, which the next power-on reports as error 162.
    MachineProfile{
        .name = "century-37h",
        .summary = "century kept at 37h, 32h-33h a configuration CRC",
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
    // flag (the one named is an early clone), under a later public DOS kernel
    // (releases of 2008 on) that maps the BIOS years 1900-1979 to 2000-2079 at
    // boot only: DOS is right after a power-off rollover, the RTC is not. The
    // DOS of 1998-99 that corrected the century is `dos-repair`.
    MachineProfile{
        .name = "counting",
        .summary = "counting BIOS under a later DOS kernel mapping 1900-1979 at boot",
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
    // Two DOS lines' releases of 1998-99 that "hook this function and correct
    // the century to 20xx if the reported year is 1900..1980", on a BIOS with
    // no century code: every program's INT 1Ah 04h, DOS's boot and the
    // rollover with the power on get 20xx, while the RTC at its ports keeps
    // 19. One of those lines takes the midnight report as a flag.
    MachineProfile{
        .name = "dos-repair",
        .summary = "DOS of 1998-99 corrects the century the BIOS reports",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kHookCentury,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater,
                   .dosMidnight = DosMidnight::kFlag,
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
    // century and a BIOS that repairs at power-on and when read; its timer
    // sets the midnight flag, as the original BIOS and most others did. The
    // repair acts on any century not 20 for a year below 80, so 2100 comes back
    // as 2000 at the next boot: right to the end of 2099, as sold.
    MachineProfile{
        .name = "y2k-ready",
        .summary = "chipset century and a repairing BIOS: the date right up to 2099",
        .traits = {.century = CenturyMode::kChip,
                   .post = PostRule::kRepairCentury,
                   .biosDateRead = BiosDateRead::kRepairCentury,
                   .midnight = MidnightReport::kFlag,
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
