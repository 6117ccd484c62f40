// SPDX-License-Identifier: MIT
#include "fake_host_devices.h"

#include "pc/bcd_digits.h"
#include "pc/pc.h"
#include "pc/rtc_registers.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;

MachineConfig ChipConfig(local_seconds start) {
  MachineConfig config;
  config.start = start;
  config.century = CenturyMode::kChip;
  config.power.reset();
  return config;
}

// The driver's update wait: a bounded number of polls.
constexpr int kUpdatePolls = 1000;

}  // namespace

FakeHostDevices::FakeHostDevices(VirtualTimeSource& time, local_seconds start)
    : time_(time),
      config_(ChipConfig(start)),
      chip_(time, config_),
      clockBase_(start),
      clockSetAt_(time.now()) {}

uint8_t FakeHostDevices::in(uint16_t port) {
  return chip_.in(port);
}

void FakeHostDevices::out(uint16_t port, uint8_t value) {
  portWrites.emplace_back(port, value);
  chip_.out(port, value);
}

uint8_t FakeHostDevices::Register(uint8_t index) {
  chip_.out(kRtcIndexPort, index);
  return chip_.in(kRtcDataPort);
}

void FakeHostDevices::SetRegister(uint8_t index, uint8_t value) {
  chip_.out(kRtcIndexPort, index);
  chip_.out(kRtcDataPort, value);
}

std::optional<RtcDateTime> FakeHostDevices::readRtc() {
  if (driverFails) return std::nullopt;
  for (int poll = 0; poll < kUpdatePolls; ++poll) {
    if ((Register(rtc::kRegA) & rtc::kRegAUpdateInProgress) == 0) break;
  }
  const int twoDigits = BcdDigitsValue(Register(rtc::kYear));
  const int year = acpiCentury ? BcdDigitsValue(Register(rtc::kCentury)) * 100 + twoDigits
                               : (twoDigits < 70 ? 2000 : 1900) + twoDigits;
  return RtcDateTime{.year = year,
                     .month = BcdDigitsValue(Register(rtc::kMonth)),
                     .day = BcdDigitsValue(Register(rtc::kDayOfMonth)),
                     .hour = BcdDigitsValue(Register(rtc::kHours)),
                     .minute = BcdDigitsValue(Register(rtc::kMinutes)),
                     .second = BcdDigitsValue(Register(rtc::kSeconds))};
}

bool FakeHostDevices::setRtc(const RtcDateTime& t) {
  // The driver refuses a date that does not exist.
  const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                            day{static_cast<unsigned>(t.day)}};
  if (driverFails || !date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return false;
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
  SetRegister(rtc::kRegB, static_cast<uint8_t>(regB & ~rtc::kRegBSet));
  return true;
}

LocalNanoseconds FakeHostDevices::localNow() const {
  return clockBase_ + (time_.now() - clockSetAt_);
}

bool FakeHostDevices::setLocalNow(LocalNanoseconds t) {
  if (!clockSettable) return false;
  ++clockSets;
  clockBase_ = t;
  clockSetAt_ = time_.now();
  return true;
}

}  // namespace kronvel::testing
