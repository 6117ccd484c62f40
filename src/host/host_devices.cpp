// SPDX-License-Identifier: MIT
#include "host/host_devices.h"

namespace kronvel {

// Out of line so the interface's vtable has one home.
HostDevices::~HostDevices() = default;

}  // namespace kronvel
