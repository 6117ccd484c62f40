// SPDX-License-Identifier: MIT
#include "fake_host_devices.h"

#include "pc/bcd_digits.h"
#include "pc/pc.h"
#include "pc/rtc_registers.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;

// Gives one emulated RTC two ways in: port calls go straight to the chip with their writes logged,
// while the driver calls use private register helpers that bypass the log. The system clock is
// kept apart from the chip, as a base and the virtual moment it was set, so setting one leaves the
// other alone.
MachineConfig ChipConfig(local_seconds start) {
  MachineConfig config;
  config.start = start;
  config.century = CenturyMode::kChip;
  config.power.reset();
  return config;
}

// The driver's update wait: a bounded number of polls.
constexpr int kUpdatePolls = 1000;
// The years a driver without the century byte takes and gives.
constexpr int kFirstTwoDigitYear = 1970, kLastTwoDigitYear = 2069;

// A packed BCD byte of `lowest` to `highest`, or -1, as the driver's check of
// the time it read.
int Bcd(uint8_t b, int lowest, int highest) {
  if ((b >> 4) > 9 || (b & 0x0F) > 9) return -1;
  const int value = BcdDigitsValue(b);
  return value >= lowest && value <= highest ? value : -1;
}

}  // namespace

FakeHostDevices::FakeHostDevices(VirtualTimeSource& time, local_seconds start, RtcScale chipScale,
                                 seconds zone)
    : zone(zone),
      time_(time),
      config_(ChipConfig(chipScale == RtcScale::kUtc ? start - zone : start)),
      chip_(time, config_),
      utcBase_(start - zone),
      clockSetAt_(time.now()) {}

uint8_t FakeHostDevices::in(uint16_t port) {
  return chip_.in(port);
}

void FakeHostDevices::out(uint16_t port, uint8_t value) {
  portWrites.emplace_back(port, value);
  if (port == kRtcIndexPort) selected_ = value & rtc::kIndexMask;
  if (port == kRtcDataPort && selected_ == rtc::kRegA) {
    const bool reset = (value & rtc::kRegADividerReset) == rtc::kRegADividerReset;
    if (reset && !dividerHeldSince_) dividerHeldSince_ = time_.now();
    if (!reset && dividerHeldSince_) {
      longestDividerHold = std::max(longestDividerHold, time_.now() - *dividerHeldSince_);
      dividerHeldSince_.reset();
    }
  }
  chip_.out(port, value);
}

void FakeHostDevices::sleepFor(nanoseconds time) {
  if (dividerHeldSince_ && time > nanoseconds::zero()) sleptWithDividerHeld = true;
  time_.advance(time);
}

uint8_t FakeHostDevices::Register(uint8_t index) {
  chip_.out(kRtcIndexPort, index);
  selected_ = index;  // the driver's selection stays, as on the chip
  return chip_.in(kRtcDataPort);
}

void FakeHostDevices::SetRegister(uint8_t index, uint8_t value) {
  chip_.out(kRtcIndexPort, index);
  chip_.out(kRtcDataPort, value);
  selected_ = index;
}

// The driver refuses a time that is none (the kernel's validity check).
std::optional<RtcDriverTime> FakeHostDevices::readRtc() {
  if (driverFails) return std::nullopt;
  for (int poll = 0; poll < kUpdatePolls; ++poll) {
    if ((Register(rtc::kRegA) & rtc::kRegAUpdateInProgress) == 0) break;
  }
  const int twoDigits = Bcd(Register(rtc::kYear), 0, 99);
  const int century = acpiCentury ? Bcd(Register(rtc::kCentury), 19, 99) : 0;
  if (twoDigits < 0 || century < 0) return std::nullopt;
  const int year =
      acpiCentury ? century * 100 + twoDigits : (twoDigits < 70 ? 2000 : 1900) + twoDigits;
  const RtcDriverTime t{.year = year,
                        .month = Bcd(Register(rtc::kMonth), 1, 12),
                        .day = Bcd(Register(rtc::kDayOfMonth), 1, 31),
                        .hour = Bcd(Register(rtc::kHours), 0, 23),
                        .minute = Bcd(Register(rtc::kMinutes), 0, 59),
                        .second = Bcd(Register(rtc::kSeconds), 0, 59)};
  const year_month_day date{std::chrono::year{t.year}, month{static_cast<unsigned>(t.month)},
                            day{static_cast<unsigned>(t.day)}};
  if (t.month < 0 || t.day < 0 || t.hour < 0 || t.minute < 0 || t.second < 0 || !date.ok()) {
    return std::nullopt;
  }
  return t;
}

// As the kernel's driver sets the chip: SET held around the writes, and
// register B put back as it was found, SET and all.
bool FakeHostDevices::setRtc(const RtcDriverTime& t) {
  const year_month_day date{std::chrono::year{t.year}, month{static_cast<unsigned>(t.month)},
                            day{static_cast<unsigned>(t.day)}};
  if (driverFails || !date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  if (!acpiCentury && (t.year < kFirstTwoDigitYear || t.year > kLastTwoDigitYear)) return false;
  ++rtcSets;
  const uint8_t regB = Register(rtc::kRegB);
  SetRegister(rtc::kRegB, regB | rtc::kRegBSet);
  SetRegister(rtc::kSeconds, ToPackedBcd(t.second));
  SetRegister(rtc::kMinutes, ToPackedBcd(t.minute));
  SetRegister(rtc::kHours, ToPackedBcd(t.hour));
  SetRegister(rtc::kDayOfMonth, ToPackedBcd(t.day));
  SetRegister(rtc::kMonth, ToPackedBcd(t.month));
  SetRegister(rtc::kYear, ToPackedBcd(t.year % 100));
  if (acpiCentury) SetRegister(rtc::kCentury, ToPackedBcd(t.year / 100));
  SetRegister(rtc::kRegB, regB);
  return true;
}

LocalNanoseconds FakeHostDevices::localNow() const {
  return utcBase_ + (time_.now() - clockSetAt_) + zone;
}

// What clock_settime does to a real clock, done to the fake's own base alone:
// the kernel marks the clock unsynchronised. Nothing here calls clock_settime
// or opens a device, so this computer's clock is never touched.
bool FakeHostDevices::setLocalNow(LocalNanoseconds t) {
  if (!clockSettable) return false;
  ++clockSets;
  utcBase_ = t - zone;
  clockSetAt_ = time_.now();
  statusWord |= kFakeUnsync;
  return true;
}

bool FakeHostDevices::setClockStatus(int status) {
  if (!clockSettable) return false;
  statusWord = status;
  return true;
}

}  // namespace kronvel::testing
