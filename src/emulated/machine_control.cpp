// SPDX-License-Identifier: MIT
#include "emulated/machine_control.h"

#include <algorithm>

namespace kronvel {

// Every trait must match, cpuHz included: the `at` traits with only post changed to kRepairCentury
// equal no row and give null.
const MachineProfile* RunningProfile(const MachineTraits& traits) {
  const auto* row = std::find_if(kMachineProfiles.begin(), kMachineProfiles.end(),
                                 [&traits](const MachineProfile& p) { return p.traits == traits; });
  return row == kMachineProfiles.end() ? nullptr : row;
}

}  // namespace kronvel
