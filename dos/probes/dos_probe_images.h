// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The project's DOS probes (dos/probes/*.asm) as the build assembled them.
namespace kronvel::dos_probes {

struct DosProbeImage {
  std::string_view name;  // "MIDNIGHT.COM"
  std::span<const uint8_t> bytes;
};

// Every probe, in the order of the build's list.
std::span<const DosProbeImage> DosProbeImages();

}  // namespace kronvel::dos_probes
