// SPDX-License-Identifier: MIT
// The real computer's devices, refused before anything is opened or written:
// the paths point at a scratch folder, never at the computer's own files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "host/linux_devices.h"

namespace kronvel {
namespace {

namespace fs = std::filesystem;

// Points OpenLinuxDevices at three paths in a fresh temporary folder and compares the text of its
// refusal. SetUp names the files without creating them, so each test writes just those it wants to
// exist and what is absent decides the answer. Refusal turns the result into a string, with
// "(opened)" standing for success, and TearDown removes the folder with all it holds.
class LinuxDevicesRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs a string it may write to, and the folder's
    // name is known only after the call.
    std::string pattern = (fs::temp_directory_path() / "kronvel-host-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    paths_ = {.port = (folder_ / "port").string(),
              .rtc = (folder_ / "rtc0").string(),
              .status = (folder_ / "status").string()};
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  std::string Refusal(bool writable) {
    auto opened = OpenLinuxDevices(writable, paths_);
    const auto* refused = std::get_if<HostRefused>(&opened);
    return refused ? refused->message : std::string{"(opened)"};
  }

  fs::path folder_;
  LinuxDevicePaths paths_;
};

TEST_F(LinuxDevicesRefused, WithoutThePortDeviceNamingIt) {
  const std::string message = Refusal(false);
  EXPECT_NE(message.find(paths_.port + " does not exist"), std::string::npos) << message;
  EXPECT_NE(message.find("CONFIG_DEVPORT"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

TEST_F(LinuxDevicesRefused, WithoutTheRtcDeviceNamingIt) {
  // With the port file in place, the RTC is the device left to be missed.
  Write(paths_.port, "");
  const std::string message = Refusal(false);
  EXPECT_NE(message.find(paths_.rtc), std::string::npos) << message;
}

TEST_F(LinuxDevicesRefused, AWritableSystemClockWithoutCapSysTimeBeforeOpeningAnything) {
  // CapEff is a hexadecimal mask: 20000h is bit 17. CAP_SYS_TIME is bit 25, 2000000h, and is
  // absent. Neither device file exists here, so a message about the capability shows that it was
  // checked before them.
  Write(paths_.status, "Name:\tkronvel2\nCapEff:\t0000000000020000\n");  // CAP_SYS_RAWIO only
  const std::string message = Refusal(true);
  EXPECT_NE(message.find("CAP_SYS_TIME"), std::string::npos) << message;
  EXPECT_NE(message.find("setcap"), std::string::npos) << message;
  EXPECT_NE(message.find("root"), std::string::npos) << message;
}

TEST_F(LinuxDevicesRefused, AWritableSystemClockWhenTheCapabilitiesCannotBeRead) {
  // No status file was written, and capabilities that cannot be read count as not held.
  const std::string message = Refusal(true);
  EXPECT_NE(message.find("CAP_SYS_TIME"), std::string::npos) << message;
}

TEST_F(LinuxDevicesRefused, NotWhenEverythingIsThere) {
  Write(paths_.port, "");
  Write(paths_.rtc, "");
  // Bits 17 and 25 together: 20000h + 2000000h = 2020000h.
  Write(paths_.status, "CapEff:\t0000000002020000\n");  // CAP_SYS_RAWIO and CAP_SYS_TIME
  EXPECT_EQ(Refusal(true), "(opened)");
}

}  // namespace
}  // namespace kronvel
