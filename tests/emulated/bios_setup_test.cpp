// SPDX-License-Identifier: MIT
// The BIOS setup screen's rules: the dates some machines' setup would not take.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "emulated/bios/bios_setup.h"
#include "emulated/machine_profiles.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;

struct SetupCase {
  const char* name;
  MachineTraits traits;
  year_month_day date;
  std::optional<std::string> refusal;
};

void PrintTo(const SetupCase& c, std::ostream* os) {
  *os << c.name;
}

class BiosSetup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(BiosSetup, RefusesOnlyWhatTheMachinesSetupRefused) {
  EXPECT_EQ(BiosSetupRefusal(GetParam().traits, GetParam().date), GetParam().refusal);
}

constexpr MachineTraits kTo1999{.setupYears = SetupYears::kTo1999};
constexpr MachineTraits kNoEpoch{.setupEpoch = SetupEpoch::kRefuses};

INSTANTIATE_TEST_SUITE_P(
    Rules, BiosSetup,
    ::testing::Values(
        SetupCase{"TakesTheCentury", {}, year{2000} / 1 / 1, std::nullopt},
        SetupCase{"TakesTheEpoch", {}, year{1980} / 1 / 1, std::nullopt},
        SetupCase{"NoSuchDate", {}, year{2001} / 2 / 29, "No such date"},
        SetupCase{"To1999TakesTheLastDay", kTo1999, year{1999} / 12 / 31, std::nullopt},
        SetupCase{"To1999RefusesTheCentury", kTo1999, year{2000} / 1 / 1,
                  "This setup takes no year after 1999"},
        SetupCase{"RefusesTheEpoch", kNoEpoch, year{1980} / 1 / 1,
                  "This setup does not take 1980-01-01"},
        SetupCase{"TakesTheDayAfterTheEpoch", kNoEpoch, year{1980} / 1 / 2, std::nullopt}),
    [](const auto& info) { return std::string{info.param.name}; });

// The year-range BIOS's setup is the profile table's one that stops at 1999:
// the one source ties such a setup to that BIOS.
TEST(BiosSetup, TheYearRangeSetupStopsAt1999) {
  for (const MachineProfile& profile : kMachineProfiles) {
    EXPECT_EQ(BiosSetupRefusal(profile.traits, year{2000} / 1 / 1).has_value(),
              profile.name == "year-range")
        << profile.name;
  }
}

}  // namespace
}  // namespace kronvel::testing
