// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kronvel {

// The computer as its firmware names it: vendor, product and BIOS version
// from the DMI tables (`sys_vendor`, `product_name`, `bios_version`), each
// where readable (some are root's only), in that order.
struct DmiName {
  std::vector<std::pair<std::string, std::string>> fields;  // key, value

  // "QEMU Standard PC (i440FX + PIIX, 1996), BIOS 1.16.2", or "unknown".
  std::string Text() const;
};

DmiName ReadDmiName(const std::string& folder = "/sys/class/dmi/id");

}  // namespace kronvel
