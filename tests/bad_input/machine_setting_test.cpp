// SPDX-License-Identifier: MIT
// KRONVEL_MACHINE values that are odd rather than plainly wrong: each gives its
// one-line error or the machine it names.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "emulated/machine_config.h"

namespace kronvel {
namespace {

// One row: the raw text handed to ParseMachineConfig and the outcome expected of it.
struct Setting {
  // Doubles as the test's name suffix, so it must be unique among the rows and contain only
  // characters GoogleTest accepts in a test name.
  const char* name;
  // A std::string keeps its own length, which the row with an embedded NUL depends on.
  std::string text;
  const char* errorStart;  // nullptr: accepted
};

// GoogleTest finds this by argument type and prints the short name in place of the text, which can
// hold a NUL, broken UTF-8 or 100000 characters.
void PrintTo(const Setting& setting, std::ostream* os) {
  *os << setting.name;
}

class OddMachineSetting : public ::testing::TestWithParam<Setting> {};

TEST_P(OddMachineSetting, GivesItsOneLineErrorOrTheMachine) {
  const auto parsed = ParseMachineConfig(GetParam().text);
  if (!GetParam().errorStart) {
    // The message is fetched only when the check fails, so std::get is not reached for an accepted
    // text. Acceptance is all that is checked here; the parsed values are not compared.
    EXPECT_TRUE(std::holds_alternative<MachineConfig>(parsed))
        << std::get<MachineConfigError>(parsed).message;
    return;
  }
  // Must be fatal: std::get on the next line would throw if the text had been accepted.
  ASSERT_TRUE(std::holds_alternative<MachineConfigError>(parsed));
  const std::string& message = std::get<MachineConfigError>(parsed).message;
  // Only the start is compared, so a row can stop before the part of the wording it does not pin
  // down.
  EXPECT_TRUE(message.starts_with(GetParam().errorStart)) << message;
  EXPECT_EQ(message.find_first_of("\n\r"), std::string::npos) << message;
}

// Spaces around keys and values are ignored, which is why "power=2, power =3" counts as the same
// key twice, while a tab stays part of the value and is refused. The NUL row passes its length,
// 14, because the text is 12 characters, the NUL and an x; without the length the string would end
// at "chip" and the row would test nothing odd.
INSTANTIATE_TEST_SUITE_P(
    Values, OddMachineSetting,
    ::testing::Values(
        Setting{"OnlyCommas", ",,,", nullptr}, Setting{"OnlyBlanks", "   ", nullptr},
        Setting{"BlanksAroundEverything", "  power = 2 ,  century = chip  ", nullptr},
        Setting{"PowerWithPlus", "power=+3", "KRONVEL_MACHINE: power: expected"},
        Setting{"PowerWithLeadingZeros", "power=003", nullptr},
        Setting{"PowerHuge", "power=99999999999999999999999", "KRONVEL_MACHINE: power: expected"},
        Setting{"EmptyKey", "=3", "KRONVEL_MACHINE: unknown key \"\""},
        Setting{"EqualsOnly", "=", "KRONVEL_MACHINE: unknown key \"\""},
        Setting{"TwoEquals", "power=2=3", "KRONVEL_MACHINE: power: expected"},
        Setting{"TabInValue", "century=\tchip", "KRONVEL_MACHINE: century: expected"},
        Setting{"NulInValue", std::string("century=chip\0x", 14), "KRONVEL_MACHINE: century"},
        Setting{"NotUtf8", "century=\xC3\x28", "KRONVEL_MACHINE: century: expected"},
        Setting{"StartYearZero", "start=0000-01-01T00:00:00", nullptr},
        Setting{"StartYear9999", "start=9999-12-31T23:59:59", nullptr},
        Setting{"StartFebruary30", "start=2000-02-30T00:00:00", "KRONVEL_MACHINE: start"},
        Setting{"StartSignedYear", "start=-999-01-01T00:00:00", "KRONVEL_MACHINE: start"},
        Setting{"StartLowerT", "start=2000-01-01t00:00:00", "KRONVEL_MACHINE: start"},
        Setting{"PowerCycleNegativeZero", "power-cycle=-0", nullptr},
        Setting{"PowerUnloadFraction", "power-unload=1.5", "KRONVEL_MACHINE: power-unload"},
        Setting{"LongUnknownKey", std::string(100000, 'k') + "=1", "KRONVEL_MACHINE: unknown key"},
        Setting{"SameKeyBlankedDifferently", "power=2, power =3",
                "KRONVEL_MACHINE: power: given twice"}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel
