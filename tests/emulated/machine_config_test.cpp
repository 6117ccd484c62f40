// SPDX-License-Identifier: MIT
// KRONVEL_MACHINE: the settings of the emulated machine, and their errors.
#include "emulated/machine_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace kronvel {
namespace {

using namespace std::chrono;

// A row states its result as a change to a default MachineConfig, so it names just the fields its
// text should move. Since the whole config is compared, the fields it leaves out are checked to
// have kept their defaults.
struct ValidCase {
  const char* name;
  const char* text;
  std::function<void(MachineConfig&)> expect;  // applied to the defaults
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ValidCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ValidCase& c, std::ostream* os) {
  *os << c.name;
}

class ValidSettings : public ::testing::TestWithParam<ValidCase> {};

// Compares the complete config and not just the field under test, so a key that also disturbs
// another field fails its row.
TEST_P(ValidSettings, ParseToTheirFields) {
  const auto parsed = ParseMachineConfig(GetParam().text);
  // Must be an ASSERT: std::get on the wrong alternative throws, and the last line of the test
  // relies on a config being held. The streamed std::get of the error is evaluated just when the
  // assertion fails, which is when the error is there to read.
  ASSERT_TRUE(std::holds_alternative<MachineConfig>(parsed))
      << std::get<MachineConfigError>(parsed).message;
  MachineConfig want;
  GetParam().expect(want);
  // Compared through operator== inside EXPECT_TRUE, so a failure tells that the configs differ but
  // not in which field. The row's name is the lead to follow.
  EXPECT_TRUE(std::get<MachineConfig>(parsed) == want);
}

// The lambda at the end turns each row's name into part of the test's name. Names must therefore
// be unique within the suite and made of letters and digits, or gtest rejects the instantiation.
INSTANTIATE_TEST_SUITE_P(
    Settings, ValidSettings,
    ::testing::Values(
        ValidCase{"Empty", "", [](MachineConfig&) {}},
        ValidCase{"TheIssuesExample", "start=1999-12-31T23:59:30,century=chip,power=none",
                  [](MachineConfig& c) {
                    // A local time carries no zone: the setting's 23:59:30 is the clock reading
                    // itself, whatever zone the tests run in.
                    c.start = local_days{1999y / December / 31} + 23h + 59min + 30s;
                    c.century = CenturyMode::kChip;
                    // "none" is an empty optional, which is not the same as power=0 further down,
                    // where the optional holds state 0.
                    c.power.reset();
                  }},
        ValidCase{"CenturyRam", "century=ram",
                  [](MachineConfig& c) { c.century = CenturyMode::kRam; }},
        ValidCase{"Profile", "profile=year-range",
                  [](MachineConfig& c) { c.profile = FindMachineProfile("year-range"); }},
        ValidCase{"ProfileWithItsTraitsOverridden",
                  "profile=counting,post=repair,dos-boot=as-read,century=chip",
                  [](MachineConfig& c) {
                    // Parsing keeps the profile and the single keys side by side and merges
                    // nothing. Putting the keys over the profile's traits is the work of
                    // ResolveTraits, tested at the end.
                    c.profile = FindMachineProfile("counting");
                    c.post = PostRule::kRepairCentury;
                    c.dosBoot = DosBootRule::kAsRead;
                    c.century = CenturyMode::kChip;
                  }},
        ValidCase{"PostRules", "post=year-range",
                  [](MachineConfig& c) { c.post = PostRule::kYearRange; }},
        ValidCase{"NoPostRule", "post=none", [](MachineConfig& c) { c.post = PostRule::kNone; }},
        ValidCase{"DosMaps", "dos-boot=map",
                  [](MachineConfig& c) { c.dosBoot = DosBootRule::kMapNineteens; }},
        ValidCase{"CmosFile", "cmos=/tmp/k/cmos",
                  [](MachineConfig& c) { c.cmosFile = "/tmp/k/cmos"; }},
        ValidCase{"NoCmosFile", "cmos=none", [](MachineConfig&) {}},
        ValidCase{"PowerStates", "power=0", [](MachineConfig& c) { c.power = 0; }},
        ValidCase{"PowerStd", "power=2", [](MachineConfig& c) { c.power = 2; }},
        ValidCase{"LeapDayStart", "start=2000-02-29T00:00:00",
                  [](MachineConfig& c) { c.start = local_days{2000y / February / 29}; }},
        ValidCase{"SpacesAndStrayCommas", " century = chip ,, power = 2 ,",
                  [](MachineConfig& c) {
                    // Blanks around keys, values and the equals sign are dropped, and empty items
                    // between or after commas are skipped, so the text yields exactly two
                    // settings: century=chip and power=2.
                    c.century = CenturyMode::kChip;
                    c.power = 2;
                  }},
        ValidCase{"MidnightCount", "midnight=count",
                  [](MachineConfig& c) { c.midnight = MidnightReport::kCount; }},
        ValidCase{"EveryFault",
                  "update-flag=stuck,clock=stopped,dos-date=refuse,dos-time=refuse,"
                  "power-cycle=30,power-unload=600",
                  [](MachineConfig& c) {
                    // The FaultsOff row below is the counterpart: its words normal, running and
                    // accept, and a power-cycle of 0, must leave the defaults as they are. Its
                    // midnight=flag does set a field, because a midnight key that was given
                    // overrides the profile.
                    c.updateFlagStuck = true;
                    c.clockStopped = true;
                    c.dosRefusesDates = true;
                    c.dosRefusesTimes = true;
                    c.powerCycle = 30s;
                    c.powerUnload = 600s;
                  }},
        ValidCase{"FaultsOff",
                  "update-flag=normal,clock=running,dos-date=accept,dos-time=accept,"
                  "power-cycle=0,midnight=flag",
                  [](MachineConfig& c) { c.midnight = MidnightReport::kFlag; }}),
    [](const auto& info) { return std::string{info.param.name}; });

// The message is an owned string because the start rows build theirs by concatenation; a plain
// pointer into such a temporary would dangle by the time the test runs.
struct BadCase {
  const char* name;
  std::string text;
  std::string message;  // the whole one-line error
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadSettings : public ::testing::TestWithParam<BadCase> {};

// The full wording is compared, so a change to an error text in the parser has to be made in the
// rows below as well.
TEST_P(BadSettings, GiveAOneLineErrorNamingTheKeyAndWhatItAccepts) {
  const auto parsed = ParseMachineConfig(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<MachineConfigError>(parsed));
  const std::string& message = std::get<MachineConfigError>(parsed).message;
  EXPECT_EQ(message, GetParam().message);
  // Keeps the one-line rule on its own: a row whose expected message was itself written with a
  // line break would satisfy the comparison above, but not this.
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

// Stops just before the quoted value; each start row appends the text it was given, in quotes. The
// rows wrap this in std::string first, as two character pointers can't be added.
constexpr const char* kStartAccepts =
    "KRONVEL_MACHINE: start: expected a date and time YYYY-MM-DDTHH:MM:SS that exists, got ";

// Ranges are tested one step outside: power=4 against 0 to 3, and 86401 seconds against 86400. The
// list of known keys, order included, is spelled out in three rows (UnknownKey,
// KeysAreCaseSensitive, NotKeyValue), so a new key changes all three; a new profile name likewise
// changes UnknownProfile. GivenTwice fails although both of its century values are valid. In the
// last row the line break in the value must come out as the four visible characters \x0A.
INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettings,
    ::testing::Values(
        BadCase{"CenturyWord", "century=rom",
                "KRONVEL_MACHINE: century: expected \"ram\", \"chip\", \"counter\" or \"ram-37h\", "
                "got \"rom\""},
        BadCase{"CenturyEmpty", "century=",
                "KRONVEL_MACHINE: century: expected \"ram\", \"chip\", \"counter\" or \"ram-37h\", "
                "got \"\""},
        BadCase{"PowerState4", "power=4",
                "KRONVEL_MACHINE: power: expected \"none\" or a power manager state 0 to 3, "
                "got \"4\""},
        BadCase{"PowerNegative", "power=-1",
                "KRONVEL_MACHINE: power: expected \"none\" or a power manager state 0 to 3, "
                "got \"-1\""},
        BadCase{"PowerWord", "power=off",
                "KRONVEL_MACHINE: power: expected \"none\" or a power manager state 0 to 3, "
                "got \"off\""},
        BadCase{"StartNoLeapDay", "start=1999-02-29T00:00:00",
                std::string{kStartAccepts} + "\"1999-02-29T00:00:00\""},
        BadCase{"StartWithASpace", "start=1999-12-31 23:59:30",
                std::string{kStartAccepts} + "\"1999-12-31 23:59:30\""},
        BadCase{"StartHour24", "start=1999-12-31T24:00:00",
                std::string{kStartAccepts} + "\"1999-12-31T24:00:00\""},
        BadCase{"StartSecond60", "start=1999-12-31T23:59:60",
                std::string{kStartAccepts} + "\"1999-12-31T23:59:60\""},
        BadCase{"StartDateOnly", "start=1999-12-31", std::string{kStartAccepts} + "\"1999-12-31\""},
        BadCase{"StartMonth13", "start=1999-13-01T00:00:00",
                std::string{kStartAccepts} + "\"1999-13-01T00:00:00\""},
        BadCase{"MidnightWord", "midnight=sometimes",
                "KRONVEL_MACHINE: midnight: expected \"flag\" or \"count\", got \"sometimes\""},
        BadCase{"UpdateFlagWord", "update-flag=yes",
                "KRONVEL_MACHINE: update-flag: expected \"normal\" or \"stuck\", got \"yes\""},
        BadCase{"ClockWord", "clock=dead",
                "KRONVEL_MACHINE: clock: expected \"running\" or \"stopped\", got \"dead\""},
        BadCase{"DosDateWord", "dos-date=no",
                "KRONVEL_MACHINE: dos-date: expected \"accept\" or \"refuse\", got \"no\""},
        BadCase{"DosTimeWord", "dos-time=1",
                "KRONVEL_MACHINE: dos-time: expected \"accept\" or \"refuse\", got \"1\""},
        BadCase{"PowerCycleWord", "power-cycle=often",
                "KRONVEL_MACHINE: power-cycle: expected whole seconds 0 (never) to 86400, got "
                "\"often\""},
        BadCase{"PowerCycleTooLong", "power-cycle=86401",
                "KRONVEL_MACHINE: power-cycle: expected whole seconds 0 (never) to 86400, got "
                "\"86401\""},
        BadCase{"PowerUnloadTooLate", "power-unload=86401",
                "KRONVEL_MACHINE: power-unload: expected whole seconds 0 (never) to 86400 after "
                "power-on, got \"86401\""},
        BadCase{"PowerUnloadWord", "power-unload=soon",
                "KRONVEL_MACHINE: power-unload: expected whole seconds 0 (never) to 86400 after "
                "power-on, got \"soon\""},
        BadCase{"UnknownKey", "colour=red",
                "KRONVEL_MACHINE: unknown key \"colour\"; known keys: start, cmos, profile, "
                "century, post, midnight, dos-boot, power, update-flag, clock, dos-date, "
                "dos-time, power-cycle, power-unload, machine, system-clock, rtc-scale"},
        BadCase{"KeysAreCaseSensitive", "Century=chip",
                "KRONVEL_MACHINE: unknown key \"Century\"; known keys: start, cmos, profile, "
                "century, post, midnight, dos-boot, power, update-flag, clock, dos-date, "
                "dos-time, power-cycle, power-unload, machine, system-clock, rtc-scale"},
        BadCase{"NotKeyValue", "century",
                "KRONVEL_MACHINE: \"century\" is not key=value; known keys: start, cmos, profile, "
                "century, post, midnight, dos-boot, power, update-flag, clock, dos-date, dos-time, "
                "power-cycle, power-unload, machine, system-clock, rtc-scale"},
        BadCase{"UnknownProfile", "profile=pc-xt",
                "KRONVEL_MACHINE: profile: expected one of at, early-at, post-repair, bios-repair, "
                "standard-fix, misreport, year-range, revert-1900, chip-century, century-37h, "
                "counting, dos-repair, os-repair, y2k-ready, got \"pc-xt\""},
        BadCase{"PostWord", "post=fix",
                "KRONVEL_MACHINE: post: expected \"none\", \"repair\", \"year-range\", "
                "\"century-19\" or \"standard-fix\", got "
                "\"fix\""},
        BadCase{"DosBootWord", "dos-boot=2000",
                "KRONVEL_MACHINE: dos-boot: expected \"as-read\", \"map\", \"repair-1900\" or "
                "\"hook\", got "
                "\"2000\""},
        BadCase{"CmosEmpty", "cmos=",
                "KRONVEL_MACHINE: cmos: expected a file name, or \"none\" for no file, got \"\""},
        BadCase{"GivenTwice", "century=chip,power=2,century=ram",
                "KRONVEL_MACHINE: century: given twice; each key may be given once"},
        BadCase{"ErrorAfterAGoodItem", "century=chip,power=9",
                "KRONVEL_MACHINE: power: expected \"none\" or a power manager state 0 to 3, "
                "got \"9\""},
        BadCase{"ControlCharactersStayOnOneLine", std::string{"century=chip\nrm"},
                "KRONVEL_MACHINE: century: expected \"ram\", \"chip\", \"counter\" or \"ram-37h\", "
                "got \"chip\\x0Arm\""}),
    [](const auto& info) { return std::string{info.param.name}; });

// Sets an environment variable for one test, and puts it back after.
class ScopedVariable {
 public:
  // The old value is saved before the variable is touched. A null value means that the variable is
  // to be absent during the test, which is different from setting it to "".
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has run.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Runs as well when a failed ASSERT returns from the test early, so the old value is back before
  // the next test.
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, at the end of its own life, and could undo a
  // change made in between.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive this object; the tests here pass string
  // literals.
  const char* name_;
  // Empty when the variable was unset. One that was set to "" is held as an empty string and comes
  // back as such.
  std::optional<std::string> old_;
};

TEST(MachineConfigFromEnvironment, ReadsTheVariableAndDefaultsWhenUnset) {
  // Fixes the state folder, so that the default CMOS file expected below doesn't depend on the
  // account running the tests.
  const ScopedVariable state{"XDG_STATE_HOME", "/xdg/state"};
  ::unsetenv(kMachineVariable);
  ASSERT_TRUE(std::holds_alternative<MachineConfig>(MachineConfigFromEnvironment()));
  MachineConfig defaults;
  // The one difference from a default config: with no cmos key given, the environment path fills
  // in a file, here the state folder plus /kronvel/cmos.
  defaults.cmosFile = "/xdg/state/kronvel/cmos";
  EXPECT_TRUE(std::get<MachineConfig>(MachineConfigFromEnvironment()) == defaults);

  ::setenv(kMachineVariable, "century=chip", 1);
  // The variable is read afresh at each call, which lets one test step through several values.
  const auto chip = MachineConfigFromEnvironment();
  ASSERT_TRUE(std::holds_alternative<MachineConfig>(chip));
  EXPECT_EQ(std::get<MachineConfig>(chip).century, CenturyMode::kChip);

  ::setenv(kMachineVariable, "century=maybe", 1);
  EXPECT_TRUE(std::holds_alternative<MachineConfigError>(MachineConfigFromEnvironment()));

  ::setenv(kMachineVariable, "cmos=none", 1);
  // An explicit "none" must win over the default file, although both it and a missing key leave
  // cmosFile empty when the text is parsed by itself.
  EXPECT_EQ(std::get<MachineConfig>(MachineConfigFromEnvironment()).cmosFile, "");
  ::unsetenv(kMachineVariable);
}

// Only the program's environment names a file; a config built in code forgets.
TEST(CmosFileSetting, DefaultsOnlyFromTheEnvironment) {
  EXPECT_EQ(MachineConfig{}.cmosFile, "");
  EXPECT_EQ(std::get<MachineConfig>(ParseMachineConfig("")).cmosFile, "");

  // A null pointer leaves the variable unset, while "" sets it to an empty value. DefaultCmosFile
  // has to treat the two alike for XDG_STATE_HOME.
  struct Case {
    const char* xdgStateHome;
    const char* home;
    std::string file;
  };
  // An absolute XDG_STATE_HOME wins over HOME. Unset, empty or relative, it is passed over for
  // .local/state under HOME, so "relative" with /h gives /h/.local/state/kronvel/cmos. With
  // neither variable there is no file.
  for (const Case& c : {
           Case{.xdgStateHome = "/s", .home = "/h", .file = "/s/kronvel/cmos"},
           Case{.xdgStateHome = nullptr, .home = "/h", .file = "/h/.local/state/kronvel/cmos"},
           Case{.xdgStateHome = "", .home = "/h", .file = "/h/.local/state/kronvel/cmos"},
           Case{.xdgStateHome = "relative", .home = "/h", .file = "/h/.local/state/kronvel/cmos"},
           Case{.xdgStateHome = nullptr, .home = nullptr, .file = ""},
       }) {
    // Both guards need names: an unnamed temporary would restore its variable at the end of the
    // statement, before DefaultCmosFile is called. They are undone after each row, so no row sees
    // the values of the one before.
    const ScopedVariable state{"XDG_STATE_HOME", c.xdgStateHome};
    const ScopedVariable home{"HOME", c.home};
    EXPECT_EQ(DefaultCmosFile(), c.file) << (c.xdgStateHome ? c.xdgStateHome : "unset");
  }
}

// Three layers are resolved: the base machine, a profile that replaces it whole, and single keys
// that each replace one trait of whichever machine is below them.
TEST(MachineTraitsResolved, ProfileOverTheBaseAndKeysOverTheProfile) {
  const MachineTraits base = FindMachineProfile("chip-century")->traits;
  EXPECT_EQ(ResolveTraits(MachineConfig{}, base), base);  // nothing given: the file's machine

  // Each key alone, to a value that neither the base nor the profile has.
  const struct {
    // In each row, key sets a value in the config and trait makes the same change to the expected
    // traits. The two must name the same value.
    const char* name;
    std::function<void(MachineConfig&)> key;
    std::function<void(MachineTraits&)> trait;
  } keys[] = {
      {.name = "midnight",
       .key = [](MachineConfig& c) { c.midnight = MidnightReport::kCount; },
       .trait = [](MachineTraits& t) { t.midnight = MidnightReport::kCount; }},
      {.name = "dos-boot",
       .key = [](MachineConfig& c) { c.dosBoot = DosBootRule::kMapNineteens; },
       .trait = [](MachineTraits& t) { t.dosBoot = DosBootRule::kMapNineteens; }},
      {.name = "post",
       .key = [](MachineConfig& c) { c.post = PostRule::kRepairCentury; },
       .trait = [](MachineTraits& t) { t.post = PostRule::kRepairCentury; }},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    MachineConfig config;
    k.key(config);
    MachineTraits want = base;
    k.trait(want);
    // Guards the row itself: if the base already had this value, the comparison below would pass
    // even with the key ignored.
    ASSERT_NE(want, base);
    EXPECT_EQ(ResolveTraits(config, base), want);

    // The key from above is still set in the config, so this checks key and profile together.
    config.profile = FindMachineProfile("year-range");
    // Expected traits start again from the profile, not from base: nothing of chip-century may
    // show through once a profile is named.
    want = config.profile->traits;
    k.trait(want);
    ASSERT_NE(want, config.profile->traits);
    EXPECT_EQ(ResolveTraits(config, base), want);
  }
}

}  // namespace
}  // namespace kronvel
