// SPDX-License-Identifier: MIT
// machine=host and system-clock in KRONVEL_MACHINE: what they set, and the
// keys refused beside them.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "emulated/machine_config.h"

namespace kronvel {
namespace {

TEST(HostSettings, SelectTheMachineAndTheSystemClocksPermission) {
  EXPECT_EQ(std::get<MachineConfig>(ParseMachineConfig("")).machine, MachineKind::kEmulated);
  const auto host = std::get<MachineConfig>(ParseMachineConfig("machine=host"));
  EXPECT_EQ(host.machine, MachineKind::kHost);
  EXPECT_FALSE(host.systemClockWritable);
  const auto writable =
      std::get<MachineConfig>(ParseMachineConfig("machine=host, system-clock=writable"));
  EXPECT_TRUE(writable.systemClockWritable);
}

struct RefusedRow {
  const char* settings;
  const char* named;  // what the one line names
};

TEST(HostSettings, RefuseWhatMakesNoSenseOnTheComputerItself) {
  constexpr RefusedRow kRows[] = {
      {.settings = "machine=host,start=1999-12-31T23:59:50",
       .named = "start: not with machine=host"},
      {.settings = "cmos=none,machine=host", .named = "cmos: not with machine=host"},
      {.settings = "machine=host,profile=at", .named = "profile: not with machine=host"},
      {.settings = "machine=host,update-flag=stuck", .named = "update-flag: not with machine=host"},
      {.settings = "machine=host,clock=stopped", .named = "clock: not with machine=host"},
      {.settings = "machine=host,dos-date=refuse", .named = "dos-date: not with machine=host"},
      {.settings = "machine=host,power-cycle=5", .named = "power-cycle: not with machine=host"},
      {.settings = "machine=host,century=chip", .named = "century: not with machine=host"},
      {.settings = "system-clock=writable", .named = "system-clock: only with machine=host"},
      {.settings = "machine=computer", .named = "machine: expected \"emulated\" or \"host\""},
      {.settings = "machine=host,system-clock=yes",
       .named = "system-clock: expected \"read-only\" or \"writable\""},
  };
  for (const RefusedRow& row : kRows) {
    const auto parsed = ParseMachineConfig(row.settings);
    const auto* error = std::get_if<MachineConfigError>(&parsed);
    ASSERT_NE(error, nullptr) << row.settings;
    EXPECT_NE(error->message.find(row.named), std::string::npos) << error->message;
    EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
  }
}

TEST(HostSettings, GiveTheHostNoCmosFileFromTheEnvironment) {
  ASSERT_EQ(setenv(kMachineVariable, "machine=host", 1), 0);
  const auto config = MachineConfigFromEnvironment();
  unsetenv(kMachineVariable);
  ASSERT_TRUE(std::holds_alternative<MachineConfig>(config));
  EXPECT_TRUE(std::get<MachineConfig>(config).cmosFile.empty());
}

}  // namespace
}  // namespace kronvel
