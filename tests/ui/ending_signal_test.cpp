// SPDX-License-Identifier: MIT
// SIGTERM, SIGINT and SIGHUP during a rollover test: the whole program, run in
// a child process, closes as from its window (the test restored, the CMOS file
// written) and exits with 128 + the signal's number; the restart shows the
// true date and time.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "cmos_file_reading.h"
#include "emulated/battery_backed_pc.h"
#include "program.h"
#include "ui/main_window.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

bool ReadByteWithin(int fd, int milliseconds) {
  pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
  char byte = 0;
  return ::poll(&ready, 1, milliseconds) == 1 && ::read(fd, &byte, 1) == 1;
}

// The child: the program, which starts a rollover test once told to and says
// when it runs.
[[noreturn]] void RunProgramWithATest(const std::string& state, int go, int running) {
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", state.c_str(), 1);  // the single-instance socket's
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("KRONVEL_MACHINE", "start=2010-06-15T12:00:00,power=none", 1);
  char name[] = "kronvel2";
  char* argv[] = {name, nullptr};
  const int code = RunProgram(1, argv, [go, running](TForm1& form) {
    // Waits from the message loop, which makes the start-up's save after the
    // first paint.
    auto* poll = new QTimer(&form);
    const auto told = std::chrono::steady_clock::now();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, go, running, told, &form] {
      if (!SimActive) {
        if (ReadByteWithin(go, 0)) {
          form.Simulate1->trigger();
        } else if (std::chrono::steady_clock::now() - told > 30s) {
          ::_exit(90);
        }
        return;
      }
      [[maybe_unused]] const ssize_t written = ::write(running, "r", 1);
      poll->stop();
    });
    poll->start(20);
  });
  ::_exit(code);
}

class EndingSignalDuringATest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalDuringATest, RestoresTheTestWritesTheFileAndExits128PlusN) {
  std::string state = (std::filesystem::temp_directory_path() / "kronvel-signal-XXXXXX").string();
  ASSERT_NE(::mkdtemp(state.data()), nullptr);
  const std::string path = state + "/kronvel/cmos";
  int go[2], running[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(running), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunProgramWithATest(state, go[0], running[1]);

  // The start-up's save, after the first paint and before the test writes its date.
  std::optional<CmosRecord> origin;
  for (int i = 0; i < 3000 && !origin; ++i) {
    origin = ReadCmosFile(path);
    if (!origin) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(origin) << "the program saved no CMOS file";
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ASSERT_TRUE(ReadByteWithin(running[0], 30000)) << "the rollover test did not start";
  const auto during = ReadCmosFile(path);
  ASSERT_TRUE(during);
  EXPECT_EQ(during->state.rtc.ram[rtc::kYear], 0x99);  // the test's date, kept at once

  ::kill(child, GetParam());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());

  const auto closed = ReadCmosFile(path);
  ASSERT_TRUE(closed);
  // The restore carries the RTC's own time across the test: no second is
  // lost to DOS's lag or the chip's phase (the margin is the host's, between
  // the two records' clock readings).
  const auto now = std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(RtcTimeAt(*closed, now) - RtcTimeAt(*origin, now)), 100ms);

  // The restart: the machine powered on from the file.
  VirtualTimeSource time;
  MachineConfig config;
  config.cmosFile = path;
  std::ostringstream log;
  auto restarted = BatteryBackedPc::Start(time, config, log);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<BatteryBackedPc>>(restarted));
  EmulatedPc& pc = std::get<std::unique_ptr<BatteryBackedPc>>(restarted)->pc();
  EXPECT_EQ(pc.dosDate(), std::chrono::year{2010} / 6 / 15);
  EXPECT_EQ(pc.cmos(rtc::kCentury), 0x20);
  EXPECT_EQ(pc.cmos(rtc::kYear), 0x10);
  EXPECT_EQ(pc.cmos(rtc::kHours), 0x12);
  EXPECT_EQ(log.str(), "");

  for (const int fd : {go[0], go[1], running[0], running[1]}) ::close(fd);
  std::filesystem::remove_all(state);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalDuringATest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP), [](const auto& info) {
                           switch (info.param) {
                             case SIGTERM:
                               return std::string{"Term"};
                             case SIGINT:
                               return std::string{"Int"};
                             default:
                               return std::string{"Hup"};
                           }
                         });

}  // namespace
}  // namespace kronvel::testing
