// SPDX-License-Identifier: MIT
#include "clock/power_manager.h"

#include "pc/services.h"

namespace kronvel {

// Every request goes through the multiplex interrupt; only this one checks for an answer, by the
// signature in BX.
bool PowerInstalled(Pc& pc) {
  Regs r;
  r.ax = power::kInstallationCheck;
  pc.intr(kMultiplexVector, r);
  return r.bx == power::kInstalledSignature;
}

uint8_t GetPowerState(Pc& pc) {
  Regs r;
  r.ax = power::kStateControl;
  r.setBh(power::kGetState);
  // If nothing handles the call, this 0 comes back as the state.
  r.setBl(0);
  pc.intr(kMultiplexVector, r);
  return r.bl();
}

void SetPowerState(Pc& pc, uint8_t state) {
  Regs r;
  r.ax = power::kStateControl;
  r.setBh(power::kSetState);
  r.setBl(state);
  pc.intr(kMultiplexVector, r);
}

}  // namespace kronvel
