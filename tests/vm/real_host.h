// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <variant>

#include "host/adjtime.h"
#include "host/host_pc.h"
#include "host/linux_devices.h"

namespace kronvel::testing {

// The virtual PC's own RTC and system clock, its RTC in the scale its
// /etc/adjtime names; fails the test where it cannot be opened.
inline std::unique_ptr<HostPc> OpenRealHost(bool writable) {
  auto opened = OpenLinuxDevices(writable);
  if (const auto* refused = std::get_if<HostRefused>(&opened)) {
    ADD_FAILURE() << refused->message;
    return nullptr;
  }
  return std::make_unique<HostPc>(std::move(std::get<std::unique_ptr<HostDevices>>(opened)),
                                  writable, ReadAdjtimeScale().scale);
}

// The system clock's true time in the RTC's scale: what a restored RTC shows.
inline LocalNanoseconds TrueTimeOnRtc(HostPc& host) {
  return host.devices().localNow() + host.rtcAheadOfLocalTime();
}

}  // namespace kronvel::testing
