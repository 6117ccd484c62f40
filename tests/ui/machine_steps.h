// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <vector>

#include "recording_pc.h"

namespace kronvel::testing {

// A recorded trace reduced to the steps a window routine takes:
//   "int 1Ah/00h"   a service call (for INT 2Fh the whole AX: "int 2Fh/5401h")
//   "raw"           a read of the RTC data port with no register selected first
//   "rtc 32h"       a register selected (the update-in-progress polls left out)
//   "write 20h"     a byte written to the selected register
std::vector<std::string> MachineSteps(std::span<const PcOp> trace);
inline std::vector<std::string> MachineSteps(const RecordingPc& pc) {
  return MachineSteps(pc.trace());
}

}  // namespace kronvel::testing
