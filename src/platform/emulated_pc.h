#pragma once

#include "platform/machine_config.h"
#include "platform/pc.h"
#include "platform/time_source.h"

namespace kronvel {

// A PC/AT's clock hardware and firmware: the RTC chip at ports 70h/71h, the
// BIOS time services and tick count (INT 1Ah), the DOS clock (INT 21h) and the
// power manager (INT 2Fh). Its state is derived lazily from the time source.
class EmulatedPc final : public Pc {
 public:
  EmulatedPc(const TimeSource& time, const MachineConfig& config);
  // ... Pc overrides and test/inspection accessors
};

}  // namespace kronvel
