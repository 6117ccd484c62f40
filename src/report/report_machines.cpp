/*
 * Turns machine profiles into the machines the report runs and describes. MachineOf does the work:
 * it writes the traits out as pairs of name and value for the reader, keeps them as they are for
 * the judging, and prepares the configuration the emulated PC starts from. One entry point does
 * this for the whole profile table in its order, another for a single profile looked up by name.
 * The Name overloads are chosen by the type of the trait.
 */
#include "report/report_machines.h"

#include "platform/machine_profiles.h"

namespace kronvel::report {
namespace {

// The traits as the machine's settings name them.
std::string_view Name(CenturyMode mode) {
  return mode == CenturyMode::kChip ? "chip" : "ram";
}

// The switch has no default, so a compiler can warn when a new rule has no name here. The
// overloads that choose between two words give no such warning: a third value would silently take
// the second word.
std::string_view Name(PostRule rule) {
  switch (rule) {
    case PostRule::kNone:
      return "none";
    case PostRule::kRepairCentury:
      return "repair";
    case PostRule::kYearRange:
      return "year-range";
  }
  return {};
}

std::string_view Name(BiosDateRead read) {
  return read == BiosDateRead::kRepairCentury ? "repair" : "as-stored";
}

std::string_view Name(MidnightReport report) {
  return report == MidnightReport::kCount ? "count" : "flag";
}

std::string_view Name(DosBootRule rule) {
  return rule == DosBootRule::kMapNineteens ? "map" : "as-read";
}

std::string_view Name(DaylightSavingSpring spring) {
  return spring == DaylightSavingSpring::kFirstSundayOfApril ? "first-sunday-of-april"
                                                             : "last-sunday-of-april";
}

std::string_view Name(DosVersion version) {
  return version == DosVersion::kBefore3_3 ? "before-3.3" : "3.3-or-later";
}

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
                             {"dos", std::string(Name(t.dos))}}},
      .traits = t,
      .config = {},
  };
  // The configuration holds a pointer to the profile, not a copy, so the profile must outlive the
  // machine made from it.
  machine.config.profile = &profile;
  // The same start for each profile, so their results can be compared.
  machine.config.start = kMachineStart;
  machine.config.cmosFile.clear();  // a machine that forgets: never the user's file
  return machine;
}

}  // namespace

std::vector<ReportMachine> AllReportMachines() {
  std::vector<ReportMachine> machines;
  for (const MachineProfile& profile : kMachineProfiles) machines.push_back(MachineOf(profile));
  return machines;
}

// An unknown name gives nullopt, which ParseReportOptions relies on to refuse a --profile value.
std::optional<ReportMachine> FindReportMachine(std::string_view name) {
  const MachineProfile* profile = FindMachineProfile(name);
  if (!profile) return std::nullopt;
  return MachineOf(*profile);
}

std::string ReportMachineNames() {
  return MachineProfileNames();
}

}  // namespace kronvel::report
