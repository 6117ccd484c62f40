// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "host/host_devices.h"
#include "pc/time_source.h"

namespace kronvel::testing {

// A computer for the host machine's tests, in memory on virtual time: its
// chip is the emulated PC's RTC with the chipset carrying the century (as
// QEMU's model does), the kernel's driver reads and writes it through the
// same ports with the ACPI century byte, and the system clock is a base and
// the virtual time since. Nothing real is ever touched.
class FakeHostDevices final : public HostDevices {
 public:
  // The RTC and the system clock both at `start` (local time).
  FakeHostDevices(VirtualTimeSource& time, std::chrono::local_seconds start);

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  std::optional<RtcDateTime> readRtc() override;
  bool setRtc(const RtcDateTime& time) override;
  LocalNanoseconds localNow() const override;
  bool setLocalNow(LocalNanoseconds time) override;
  std::chrono::nanoseconds monotonicNow() const override { return time_.now(); }
  void sleepFor(std::chrono::nanoseconds time) override { time_.advance(time); }
  bool rtcKeptInStep() const override { return keptInStep; }

  // Faults and facts a test sets.
  bool driverFails = false;  // every RTC ioctl fails
  // Whether setLocalNow succeeds, as clock_settime would with CAP_SYS_TIME;
  // the fake only moves its own base, never the computer's clock.
  bool clockSettable = true;
  bool keptInStep = false;  // the 11-minute mode is on
  // The ACPI tables name the century byte: the driver reads and writes it.
  // Without (QEMU's PC, many real ones) the driver leaves it alone and takes
  // a two-digit year below 70 as 20xx.
  bool acpiCentury = true;
  // What a test looks at.
  // The host machine's port writes; the fake driver's own accesses are not among them.
  std::vector<std::pair<uint16_t, uint8_t>> portWrites;
  int rtcSets = 0;
  int clockSets = 0;
  EmulatedPc& chip() { return chip_; }

 private:
  uint8_t Register(uint8_t index);
  void SetRegister(uint8_t index, uint8_t value);

  VirtualTimeSource& time_;
  MachineConfig config_;
  EmulatedPc chip_;
  LocalNanoseconds clockBase_;
  std::chrono::nanoseconds clockSetAt_;
};

}  // namespace kronvel::testing
