// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kronvel {

// A date and time as the kernel's RTC driver gives and takes it: the full
// year (the driver's own century handling included), month 1-12.
struct RtcDriverTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend bool operator==(const RtcDriverTime&, const RtcDriverTime&) = default;
};

using LocalNanoseconds = std::chrono::local_time<std::chrono::nanoseconds>;

// What the host machine needs of the computer it runs on, one operation each.
// The real one (LinuxDevices) opens the device files; a test's fake keeps
// them in memory, so that no test outside a virtual PC touches a real clock.
class HostDevices {
 public:
  virtual ~HostDevices();

  // One byte at an I/O port: one inb or outb.
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;

  // The kernel's RTC driver; nullopt or false where the driver fails. The
  // device admits one opener at a time, so it is opened for each call, and
  // held open only while `holdRtc` says so (a test that runs): a program
  // that sits idle leaves it to the usual RTC tool and the shutdown's.
  virtual void holdRtc(bool hold) = 0;
  virtual std::optional<RtcDriverTime> readRtc() = 0;
  virtual bool setRtc(const RtcDriverTime& time) = 0;

  // The system clock, in local time; false where it cannot be set.
  virtual LocalNanoseconds localNow() const = 0;
  virtual bool setLocalNow(LocalNanoseconds time) = 0;
  // How far local time is ahead of UTC at the local time `at` (the zone's
  // offset, summer time included): negative west of Greenwich. Asked of the
  // true time, not of a test's date the system clock may be on.
  virtual std::chrono::seconds utcOffsetAt(LocalNanoseconds at) const = 0;
  // CLOCK_MONOTONIC: time that passed, whatever the system clock was set to.
  virtual std::chrono::nanoseconds monotonicNow() const = 0;
  // CLOCK_BOOTTIME: as CLOCK_MONOTONIC, with the time suspended counted; the
  // measure a record of the true clocks keeps across a crash of the program.
  virtual std::chrono::nanoseconds bootNow() const = 0;
  // The kernel's id of this boot (/proc/sys/kernel/random/boot_id): a record
  // from another boot measured its offsets on another CLOCK_BOOTTIME.
  virtual std::string bootId() const = 0;
  // Lets `time` pass (nanosleep).
  virtual void sleepFor(std::chrono::nanoseconds time) = 0;

  // Whether the kernel copies a synchronised system clock into the RTC (the
  // 11-minute mode), so that a date written to the RTC may be overwritten.
  virtual bool rtcKeptInStep() const = 0;
  // The kernel's clock status word (adjtimex: STA_UNSYNC and the rest), and
  // setting it back (ADJ_STATUS, CAP_SYS_TIME): setting the system clock
  // marks it unsynchronised, which turns the 11-minute mode off.
  virtual std::optional<int> clockStatus() const = 0;
  virtual bool setClockStatus(int status) = 0;
};

}  // namespace kronvel
