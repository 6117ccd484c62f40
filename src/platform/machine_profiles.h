#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/machine_traits.h"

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
// daylight saving springs forward on the first Sunday of April; all run a DOS
// of the Windows 3.1 era (3.3 or later).
inline constexpr std::array kMachineProfiles{
    // The AT and its clones up to the early 1990s, with the MC146818A: the BIOS
    // has no century code, so the century byte stays 19 through the rollover
    // with the power on or off, and DOS refuses the date the RTC then shows.
    MachineProfile{
        .name = "at",
        .summary = "classic AT: nothing repaired",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kLastSundayOfApril,
                   .dos = DosVersion::k3_3OrLater},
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
                   .dos = DosVersion::k3_3OrLater},
    },
    // The same family's releases from late 1996 on: the repair is made when
    // INT 1Ah 04h reads the date too, because common test programs read
    // through it.
    MachineProfile{
        .name = "bios-repair",
        .summary = "BIOS repairs the century at power-on and when read",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kRepairCentury,
                   .biosDateRead = BiosDateRead::kRepairCentury,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater},
    },
    // A commonly used BIOS of the mid-1990s that accepted only the year bytes
    // 94-99 at power-on and rewrote any other as 95: after the rollover 2000
    // became 1995 (century not carried) or 2095 (century set to 20).
    MachineProfile{
        .name = "year-range",
        .summary = "BIOS rewrites a year outside 94-99 as 95 at power-on",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kYearRange,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater},
    },
    // Later chipsets and RTCs with a century register of their own, stepped
    // at 99 -> 00 by the chip itself; the BIOS still only reports it.
    MachineProfile{
        .name = "chip-century",
        .summary = "chipset carries the century",
        .traits = {.century = CenturyMode::kChip,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kFlag,
                   .dosBoot = DosBootRule::kAsRead,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater},
    },
    // Later BIOSes that count the midnights instead of keeping a flag, under
    // a public DOS kernel that maps the BIOS years 1900-1979 to 2000-2079 at
    // boot: DOS is right after a power-off rollover, the RTC is not.
    MachineProfile{
        .name = "counting",
        .summary = "counting BIOS, DOS maps 1900-1979 to 2000-2079",
        .traits = {.century = CenturyMode::kRam,
                   .post = PostRule::kNone,
                   .biosDateRead = BiosDateRead::kAsStored,
                   .midnight = MidnightReport::kCount,
                   .dosBoot = DosBootRule::kMapNineteens,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater},
    },
    // Machines sold as ready for the year 2000 from the late 1990s: a chipset
    // century, a BIOS that repairs at power-on and when read, a counting
    // midnight report and a DOS that maps the old years. The BIOS's repair
    // takes any year below 80 for 20xx, so the chip's own 2100 comes back as
    // 2000 at the next boot: right to the end of 2099, as sold.
    MachineProfile{
        .name = "y2k-ready",
        .summary = "every clock right up to 2099",
        .traits = {.century = CenturyMode::kChip,
                   .post = PostRule::kRepairCentury,
                   .biosDateRead = BiosDateRead::kRepairCentury,
                   .midnight = MidnightReport::kCount,
                   .dosBoot = DosBootRule::kMapNineteens,
                   .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                   .dos = DosVersion::k3_3OrLater},
    },
};

// The machine when nothing chooses another: the classic AT.
inline constexpr const MachineProfile& kDefaultMachineProfile = kMachineProfiles[0];

// The row of that name, or null.
const MachineProfile* FindMachineProfile(std::string_view name);

// "at, post-repair, ...": every name, for messages.
std::string MachineProfileNames();

}  // namespace kronvel
