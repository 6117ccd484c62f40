// SPDX-License-Identifier: MIT
#pragma once

#include "pc/regs.h"
#include "pc/services.h"

namespace kronvel {

// The clock services by function number: one handler per function behind a
// flat dispatcher, as firmware lays them out. Each machine answers them its
// own way (the emulated BIOS and DOS, the host's driver and system clock);
// which function is which is said once, here.

// INT 1Ah, functions 00h-07h.
class BiosTimeHandlers {
 public:
  void Handle(Regs& regs) {
    switch (regs.ah()) {
      case bios::kReadTickCount:
        return ReadTickCount(regs);
      case bios::kSetTickCount:
        return SetTickCount(regs);
      case bios::kReadRtcTime:
        return ReadRtcTime(regs);
      case bios::kSetRtcTime:
        return SetRtcTime(regs);
      case bios::kReadRtcDate:
        return ReadRtcDate(regs);
      case bios::kSetRtcDate:
        return SetRtcDate(regs);
      case bios::kSetAlarm:
        return SetAlarm(regs);
      case bios::kResetAlarm:
        return ResetAlarm(regs);
      default:
        return Unsupported(regs);
    }
  }

 protected:
  ~BiosTimeHandlers() = default;

 private:
  virtual void ReadTickCount(Regs& regs) = 0;
  virtual void SetTickCount(Regs& regs) = 0;
  virtual void ReadRtcTime(Regs& regs) = 0;
  virtual void SetRtcTime(Regs& regs) = 0;
  virtual void ReadRtcDate(Regs& regs) = 0;
  virtual void SetRtcDate(Regs& regs) = 0;
  virtual void SetAlarm(Regs& regs) { Unsupported(regs); }
  virtual void ResetAlarm(Regs& regs) { Unsupported(regs); }
  // A function the machine does not offer; by default the registers come back
  // as they went in.
  virtual void Unsupported(Regs&) {}
};

// INT 21h, functions 2Ah-2Dh; every other function leaves the registers alone.
class DosClockHandlers {
 public:
  void Handle(Regs& regs) {
    switch (regs.ah()) {
      case dos::kGetDate:
        return GetDate(regs);
      case dos::kSetDate:
        return SetDate(regs);
      case dos::kGetTime:
        return GetTime(regs);
      case dos::kSetTime:
        return SetTime(regs);
      default:
        return;
    }
  }

 protected:
  ~DosClockHandlers() = default;

 private:
  virtual void GetDate(Regs& regs) = 0;
  virtual void SetDate(Regs& regs) = 0;
  virtual void GetTime(Regs& regs) = 0;
  virtual void SetTime(Regs& regs) = 0;
};

}  // namespace kronvel
