// SPDX-License-Identifier: MIT
#include "report/runs/report_machines.h"

#include "emulated/machine_profiles.h"

namespace kronvel::report {
namespace {

// The traits as the machine's settings name them.
std::string_view Name(CenturyMode mode) {
  switch (mode) {
    case CenturyMode::kRam:
      return "ram";
    case CenturyMode::kChip:
      return "chip";
    case CenturyMode::kCounter:
      return "counter";
    case CenturyMode::kRam37h:
      return "ram-37h";
  }
  // Reached only by a value that is no enumerator. With no default case, a compiler can warn when
  // a new enumerator has no name here.
  return {};
}

// Names are unique only within one trait: "repair" and "standard-fix" are also names of a
// BiosDateRead, so the key beside them in MachineOf tells which is meant.
std::string_view Name(PostRule rule) {
  switch (rule) {
    case PostRule::kNone:
      return "none";
    case PostRule::kRepairCentury:
      return "repair";
    case PostRule::kYearRange:
      return "year-range";
    case PostRule::kCentury19:
      return "century-19";
    case PostRule::kStandardFix:
      return "standard-fix";
  }
  return {};
}

std::string_view Name(BiosDateRead read) {
  switch (read) {
    case BiosDateRead::kAsStored:
      return "as-stored";
    case BiosDateRead::kRepairCentury:
      return "repair";
    case BiosDateRead::kReturnRepaired:
      return "return";
    case BiosDateRead::kStandardFix:
      return "standard-fix";
  }
  return {};
}

// Everything but kCount is named "flag", so a third enumerator would pass as "flag" without a
// warning.
std::string_view Name(MidnightReport report) {
  return report == MidnightReport::kCount ? "count" : "flag";
}

std::string_view Name(DosBootRule rule) {
  switch (rule) {
    case DosBootRule::kAsRead:
      return "as-read";
    case DosBootRule::kMapNineteens:
      return "map";
    case DosBootRule::kRepair1900:
      return "repair-1900";
    case DosBootRule::kHookCentury:
      return "hook";
  }
  return {};
}

// Tests for the flag, where the MidnightReport overload tests for the count: here any other value
// falls to "count".
std::string_view Name(DosMidnight midnight) {
  return midnight == DosMidnight::kFlag ? "flag" : "count";
}

std::string_view Name(SetupYears years) {
  return years == SetupYears::kTo1999 ? "to-1999" : "to-2099";
}

std::string_view Name(SetupEpoch epoch) {
  return epoch == SetupEpoch::kRefuses ? "refuses-1980-01-01" : "takes-1980-01-01";
}

std::string_view Name(DaylightSavingSpring spring) {
  return spring == DaylightSavingSpring::kFirstSundayOfApril ? "first-sunday-of-april"
                                                             : "last-sunday-of-april";
}

std::string_view Name(DosVersion version) {
  return version == DosVersion::kBefore3_3 ? "before-3.3" : "3.3-or-later";
}

// Turns a profile into a machine the runs can start. Each trait is named by the overload its type
// selects, so a profile with MidnightReport::kCount gets the pair "midnight", "count". The
// settings that differ from a default configuration are filled in afterwards.
ReportMachine MachineOf(const MachineProfile& profile) {
  const MachineTraits& t = profile.traits;
  ReportMachine machine{
      .summary = {.name = std::string(profile.name),
                  .description = std::string(profile.summary),
                  .traits = {{"century", std::string(Name(t.century))},
                             {"post", std::string(Name(t.post))},
                             {"bios-read", std::string(Name(t.biosDateRead))},
                             {"midnight", std::string(Name(t.midnight))},
                             {"dos-boot", std::string(Name(t.dosBoot))},
                             {"dst-spring", std::string(Name(t.daylightSavingSpring))},
                             {"dos", std::string(Name(t.dos))},
                             {"dos-midnight", std::string(Name(t.dosMidnight))},
                             {"setup-years", std::string(Name(t.setupYears))},
                             {"setup-epoch", std::string(Name(t.setupEpoch))}}},
      .traits = t,
      .config = {},
  };
  // Kept as a pointer, so the profile must outlive the machine and each copy of it.
  machine.config.profile = &profile;
  // The runs dereference this start to build their true calendar and the midnight tests' day, so
  // it has to be set.
  machine.config.start = kMachineStart;
  machine.config.cmosFile.clear();  // a machine that forgets: never the user's file
  return machine;
}

}  // namespace

// Machines come in the order of kMachineProfiles. The loop takes each profile by reference because
// MachineOf keeps its address; a copy in the loop would leave that pointer dangling.
std::vector<ReportMachine> AllReportMachines() {
  std::vector<ReportMachine> machines;
  for (const MachineProfile& profile : kMachineProfiles) machines.push_back(MachineOf(profile));
  return machines;
}

// An unknown name gives an empty result, not a default machine, so the caller has to check before
// use.
std::optional<ReportMachine> FindReportMachine(std::string_view name) {
  const MachineProfile* profile = FindMachineProfile(name);
  if (!profile) return std::nullopt;
  return MachineOf(*profile);
}

std::string ReportMachineNames() {
  return MachineProfileNames();
}

}  // namespace kronvel::report
