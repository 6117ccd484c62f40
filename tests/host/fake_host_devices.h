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
#include "pc/rtc_scale.h"
#include "pc/time_source.h"

namespace kronvel::testing {

// The fake computer's time zone: New York in winter, so that every test sees
// local time apart from UTC, and a sign taken the wrong way is hours off.
inline constexpr std::chrono::seconds kFakeZone = std::chrono::hours{-5};
// The kernel's clock status bit that setting the system clock sets.
inline constexpr int kFakeUnsync = 0x0040;

// A computer for the host machine's tests, in memory on virtual time: its
// chip is the emulated PC's RTC with the chipset carrying the century (as
// QEMU's model does), the kernel's driver reads and writes it through the
// same ports with the ACPI century byte, and the system clock is UTC, a base
// and the virtual time since, shown in the zone kFakeZone. Nothing real is
// ever touched. It forgives nothing the real one would not: its driver puts
// register B back as it found it (SET included), refuses a year it cannot
// hold and a chip time that is no time, and it notes every hold of the
// divider, so that a fault in the host machine shows here and not only in
// the virtual PC.
class FakeHostDevices final : public HostDevices {
 public:
  // The system clock at `start` in local time, the RTC at the same instant
  // in `chipScale`.
  FakeHostDevices(VirtualTimeSource& time, std::chrono::local_seconds start,
                  RtcScale chipScale = RtcScale::kLocal, std::chrono::seconds zone = kFakeZone);

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  void holdRtc(bool hold) override { rtcHeld = hold; }
  std::optional<RtcDriverTime> readRtc() override;
  bool setRtc(const RtcDriverTime& time) override;
  LocalNanoseconds localNow() const override;
  bool setLocalNow(LocalNanoseconds time) override;
  std::chrono::seconds utcOffsetAt(LocalNanoseconds) const override { return zone; }
  std::chrono::nanoseconds monotonicNow() const override { return time_.now(); }
  std::chrono::nanoseconds bootNow() const override { return time_.now() + bootBase; }
  std::string bootId() const override { return bootIdText; }
  void sleepFor(std::chrono::nanoseconds time) override;
  bool rtcKeptInStep() const override { return keptInStep; }
  std::optional<int> clockStatus() const override { return statusWord; }
  bool setClockStatus(int status) override;

  // The system clock in UTC, for a test to compare the RTC with.
  LocalNanoseconds utcNow() const { return localNow() - zone; }

  // Faults and facts a test sets.
  bool driverFails = false;  // every RTC ioctl fails
  // Whether setLocalNow succeeds, as clock_settime would with CAP_SYS_TIME.
  // The fake never calls clock_settime: it only moves its own base, never the
  // computer's clock, so the ctest suites that use it are safe on any machine.
  bool clockSettable = true;
  bool keptInStep = false;  // the 11-minute mode is on
  // The ACPI tables name the century byte: the driver reads and writes it.
  // Without (QEMU's i440FX, many real ones) the driver leaves it alone, takes
  // a two-digit year below 70 as 20xx, and refuses to set one it cannot hold.
  bool acpiCentury = true;
  std::chrono::seconds zone;
  std::chrono::nanoseconds bootBase{std::chrono::hours{1}};
  std::string bootIdText = "fake-boot-1";
  int statusWord = 0;  // synchronised: STA_UNSYNC clear
  // What a test looks at.
  // The host machine's port writes; the fake driver's own accesses are not among them.
  std::vector<std::pair<uint16_t, uint8_t>> portWrites;
  int rtcSets = 0;
  int clockSets = 0;
  bool rtcHeld = false;
  // The divider held in reset: the longest hold, and whether the host slept
  // through one.
  std::chrono::nanoseconds longestDividerHold{};
  bool sleptWithDividerHeld = false;
  EmulatedPc& chip() { return chip_; }
  uint8_t Register(uint8_t index);
  void SetRegister(uint8_t index, uint8_t value);

 private:
  VirtualTimeSource& time_;
  MachineConfig config_;
  EmulatedPc chip_;
  LocalNanoseconds utcBase_;
  std::chrono::nanoseconds clockSetAt_;
  uint8_t selected_ = 0;
  std::optional<std::chrono::nanoseconds> dividerHeldSince_;
};

}  // namespace kronvel::testing
