// SPDX-License-Identifier: MIT
// machine=host and system-clock in KRONVEL_MACHINE: what they set, and the
// keys refused beside them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <variant>

#include "emulated/machine_config.h"
#include "host/adjtime.h"

namespace kronvel {
namespace {

// Feeds settings strings to ParseMachineConfig and checks which alternative of the returned
// variant comes back, the configuration or the error, and what it holds. The scale tests go
// another way: an unset rtc-scale stays empty in the configuration, and ReadAdjtimeScale works it
// out from a file, here a temporary one. The last test passes the settings through the process
// environment, which the tests in one run share, so it has to clean up after itself.
TEST(HostSettings, SelectTheMachineAndTheSystemClocksPermission) {
  EXPECT_EQ(std::get<MachineConfig>(ParseMachineConfig("")).machine, MachineKind::kEmulated);
  const auto host = std::get<MachineConfig>(ParseMachineConfig("machine=host"));
  EXPECT_EQ(host.machine, MachineKind::kHost);
  EXPECT_FALSE(host.systemClockWritable);
  const auto writable =
      std::get<MachineConfig>(ParseMachineConfig("machine=host, system-clock=writable"));
  EXPECT_TRUE(writable.systemClockWritable);
  EXPECT_FALSE(host.rtcScale.has_value());  // as /etc/adjtime says
  EXPECT_EQ(std::get<MachineConfig>(ParseMachineConfig("machine=host,rtc-scale=utc")).rtcScale,
            RtcScale::kUtc);
  EXPECT_EQ(std::get<MachineConfig>(ParseMachineConfig("machine=host,rtc-scale=local")).rtcScale,
            RtcScale::kLocal);
}

// The scale as the usual RTC tool reads /etc/adjtime: its third line, UTC
// where the file or the line is missing.
TEST(HostSettings, ReadTheRtcScaleFromAdjtimeAsTheRtcToolDoes) {
  // The rows with a LOCAL scale differ from the others in having that word on line three; the last
  // one also lacks the final newline, which must not lose the line.
  struct Row {
    const char* text;  // nullptr: no file
    RtcScale scale;
  };
  const Row rows[] = {
      {.text = nullptr, .scale = RtcScale::kUtc},
      {.text = "0.0 0 0.0\n0\nLOCAL\n", .scale = RtcScale::kLocal},
      {.text = "0.0 0 0.0\n0\nUTC\n", .scale = RtcScale::kUtc},
      {.text = "0.0 0 0.0\n0\n", .scale = RtcScale::kUtc},
      {.text = "LOCAL\n", .scale = RtcScale::kUtc},  // the first line is no scale
      {.text = "0.0 0 0.0\n0\nLOCAL", .scale = RtcScale::kLocal},
  };
  // The process id keeps test processes running at the same time from writing each other's file.
  const std::string path = ::testing::TempDir() + "/adjtime-" + std::to_string(::getpid());
  for (const Row& row : rows) {
    // Clears what an earlier row or run left, so that the row with no text really meets a missing
    // file.
    std::remove(path.c_str());
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before it is read below.
    if (row.text) std::ofstream(path) << row.text;
    const RtcScaleSource source = ReadAdjtimeScale(path);
    EXPECT_EQ(source.scale, row.scale) << (row.text ? row.text : "(none)");
    // The source must name the path in every row, also where the file is missing and the scale is
    // the default.
    EXPECT_NE(source.from.find(path), std::string::npos) << source.from;
  }
  std::remove(path.c_str());
}

struct RefusedRow {
  const char* settings;
  const char* named;  // what the one line names
};

// The keys are refused whichever side of machine=host they stand on: the cmos row has its key
// first, the others after it.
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
      {.settings = "rtc-scale=utc", .named = "rtc-scale: only with machine=host"},
      {.settings = "machine=host,rtc-scale=gmt",
       .named = "rtc-scale: expected \"utc\" or \"local\""},
  };
  for (const RefusedRow& row : kRows) {
    const auto parsed = ParseMachineConfig(row.settings);
    const auto* error = std::get_if<MachineConfigError>(&parsed);
    // Stops at the first row that parses after all, since error would be null in the lines below.
    ASSERT_NE(error, nullptr) << row.settings;
    // Looks for the text anywhere in the message, so wording around it may change.
    EXPECT_NE(error->message.find(row.named), std::string::npos) << error->message;
    EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
  }
}

TEST(HostSettings, GiveTheHostNoCmosFileFromTheEnvironment) {
  ASSERT_EQ(setenv(kMachineVariable, "machine=host", 1), 0);
  const auto config = MachineConfigFromEnvironment();
  // Done before the assertion, which returns from the test when it fails and would leave the
  // variable set for later tests.
  unsetenv(kMachineVariable);
  ASSERT_TRUE(std::holds_alternative<MachineConfig>(config));
  EXPECT_TRUE(std::get<MachineConfig>(config).cmosFile.empty());
}

}  // namespace
}  // namespace kronvel
