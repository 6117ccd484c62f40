// SPDX-License-Identifier: MIT
#include "emulated/bios/bios_setup.h"

namespace kronvel {
namespace {

using namespace std::chrono;

// The last year a setup screen with a fixed "19" before the year takes.
constexpr year kLastYearOf1900s{1999};
constexpr year_month_day kDosEpoch{year{1980} / January / 1};

}  // namespace

std::optional<std::string> BiosSetupRefusal(const MachineTraits& traits, year_month_day date) {
  if (!date.ok()) return "No such date";
  if (traits.setupYears == SetupYears::kTo1999 && date.year() > kLastYearOf1900s) {
    return "This setup takes no year after 1999";
  }
  if (traits.setupEpoch == SetupEpoch::kRefuses && date == kDosEpoch) {
    return "This setup does not take 1980-01-01";
  }
  return std::nullopt;
}

}  // namespace kronvel
