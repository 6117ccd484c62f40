// SPDX-License-Identifier: MIT
// KRONVEL_MACHINE is outside input: any text gives a machine within the
// settings' ranges or one line that names what is wrong.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "emulated/machine_config.h"

#include "require.h"

using kronvel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kronvel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = ParseMachineConfig(text);
  if (const auto* error = std::get_if<MachineConfigError>(&parsed)) {
    Require(error->message.starts_with(kMachineVariable));
    Require(error->message.find_first_of("\n\r") == std::string::npos);
    return 0;
  }
  const MachineConfig& config = std::get<MachineConfig>(parsed);
  if (config.power) Require(*config.power <= 3);
  Require(config.powerCycle.count() >= 0 && config.powerCycle.count() <= 86400);
  Require(config.powerUnload.count() >= 0 && config.powerUnload.count() <= 86400);
  if (config.start) {
    using namespace std::chrono;
    const year_month_day date{floor<days>(*config.start)};
    Require(date.ok());
  }
  return 0;
}
