// SPDX-License-Identifier: MIT
#include "clock/clock_readers.h"

#include "clock/bcd.h"
#include "clock/service_call.h"
#include "pc/services.h"

namespace kronvel {

// Each reader fills the caller's structure from a single service call; DOS answers in plain
// binary, the BIOS in packed BCD that is decoded field by field.
void GetDosDate(Pc& pc, ClockDate& date) {
  const Regs r = CallService(pc, kDosVector, dos::kGetDate);
  date.Year = r.cx;
  date.Month = r.dh();
  date.Day = r.dl();
}

void GetDosTime(Pc& pc, ClockTime& time) {
  const Regs r = CallService(pc, kDosVector, dos::kGetTime);
  time.Hour = r.ch();
  time.Minute = r.cl();
  time.Second = r.dh();
  time.Hundredths = r.dl();
}

void GetBiosDate(Pc& pc, ClockDate& date) {
  const Regs r = CallService(pc, kBiosTimeVector, bios::kReadRtcDate);
  // CH holds the century and CL the year within it, so 19h and 99h give 19 * 100 + 99 = 1999.
  date.Year = static_cast<uint16_t>(BcdToBin(r.ch()) * 100 + BcdToBin(r.cl()));
  date.Month = BcdToBin(r.dh());
  date.Day = BcdToBin(r.dl());
}

void GetBiosTime(Pc& pc, ClockTime& time) {
  const Regs r = CallService(pc, kBiosTimeVector, bios::kReadRtcTime);
  time.Hour = BcdToBin(r.ch());
  time.Minute = BcdToBin(r.cl());
  time.Second = BcdToBin(r.dh());
  // The BIOS time service reports whole seconds only.
  time.Hundredths = 0;
}

}  // namespace kronvel
