// SPDX-License-Identifier: MIT
#include "emulated/machine_profiles.h"

#include <algorithm>

namespace kronvel {

// Matches the whole name, case included, and returns a pointer into the constant table, which the
// caller must not free.
const MachineProfile* FindMachineProfile(std::string_view name) {
  const auto* row = std::find_if(kMachineProfiles.begin(), kMachineProfiles.end(),
                                 [name](const MachineProfile& p) { return p.name == name; });
  return row == kMachineProfiles.end() ? nullptr : row;
}

std::string MachineProfileNames() {
  std::string names;
  for (const MachineProfile& profile : kMachineProfiles) {
    // Empty only before the first name, so no comma leads or trails.
    if (!names.empty()) names += ", ";
    names += profile.name;
  }
  return names;
}

}  // namespace kronvel
