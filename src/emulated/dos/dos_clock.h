// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>

#include "emulated/machine_traits.h"
#include "emulated/start_up_record.h"
#include "pc/pc.h"
#include "pc/service_handlers.h"

namespace kronvel {

// DOS's clock, interrupt 21h functions 2Ah-2Dh. DOS keeps the date itself and
// the time of day in the BIOS tick count, which it reads through interrupt 1Ah
// function 00h like any program. It learns of midnight only from that
// function's report: a report that another program took first is a day DOS
// never sees. DOS 3.3 and later set the RTC through the BIOS whenever the date
// or the time is set, with the whole date-and-time record; earlier versions
// set only their own clock.
class DosClock final : public DosClockHandlers {
 public:
  DosClock(Pc& machine, DosVersion version, DosMidnight midnight)
      : machine_(machine), version_(version), midnight_(midnight) {}

  // Boot: the date from the RTC through the BIOS by the machine's rule;
  // 1980-01-04 when that is no DOS date, 1980-01-01 when the clock does not run.
  void PowerOn(DosBootRule rule);
  // What INT 1Ah 04h gave the last boot, and what DOS made of it.
  const Regs& bootRead() const { return bootRead_; }
  DosBootOutcome bootOutcome() const { return bootOutcome_; }
  // Functions other than 2Ah-2Dh leave the registers as they are.
  using DosClockHandlers::Handle;

  std::chrono::sys_days date() const { return date_; }

  // Faults: DOS answers every set with AL = FFh and keeps its clock.
  void SetRefusesDates(bool refuses) { refusesDates_ = refuses; }
  void SetRefusesTimes(bool refuses) { refusesTimes_ = refuses; }

 private:
  void GetDate(Regs& regs) override;
  void SetDate(Regs& regs) override;
  void GetTime(Regs& regs) override;
  void SetTime(Regs& regs) override;

  // The tick count, moving the date on by the midnights the BIOS reports.
  uint32_t ReadTickCount();
  // The clock driver's write of the RTC: the date and the time of day.
  void WriteRtcRecord(int64_t hundredthsOfDay);

  Pc& machine_;
  DosVersion version_;
  DosMidnight midnight_;
  Regs bootRead_;
  DosBootOutcome bootOutcome_ = DosBootOutcome::kTook;
  std::chrono::sys_days date_{};
  bool refusesDates_ = false;
  bool refusesTimes_ = false;
};

}  // namespace kronvel
