// SPDX-License-Identifier: MIT
// The whole program on this virtual PC's RTC, in child processes: ended by a
// signal during a test, started without port access, started a second time,
// and the report run to its end.
//
// These tests open /dev/port and set the RTC and the system clock of the
// machine they run on. They are built into host_vm_tests only, which ctest
// never runs: scripts/vm-test boots it inside QEMU, and its main
// (vm_main.cpp) refuses to start unless the kernel command line carries the
// virtual PC's marker (inside_vm.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "pc/bcd_digits.h"
#include "pc/pc.h"
#include "pc/rtc_registers.h"
#include "program.h"
#include "real_host.h"
#include "ui/main_window.h"
#include "ui/rollover_tests.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The RTC at its ports (the chip carries the century here): the kernel lets
// one program at a time have the RTC device, and the program under test has it.
// The virtual PC's /dev/port: this file runs nowhere else (see above).
LocalNanoseconds RtcNow() {
  const int fd = ::open("/dev/port", O_RDWR | O_CLOEXEC);
  if (fd < 0) return {};
  const auto raw = [fd](uint8_t index) {
    uint8_t value = 0;
    if (::pwrite(fd, &index, 1, kRtcIndexPort) != 1 || ::pread(fd, &value, 1, kRtcDataPort) != 1) {
      return uint8_t{0};
    }
    return value;
  };
  const auto reg = [&raw](uint8_t index) { return BcdDigitsValue(raw(index)); };
  // Bounded: the flag stays up about 2 ms of each second.
  for (int poll = 0; poll < 10000 && (raw(rtc::kRegA) & rtc::kRegAUpdateInProgress) != 0; ++poll) {
  }
  const int y = reg(rtc::kCentury) * 100 + reg(rtc::kYear);
  const auto when = local_days{year{y} / reg(rtc::kMonth) / reg(rtc::kDayOfMonth)} +
                    hours{reg(rtc::kHours)} + minutes{reg(rtc::kMinutes)} +
                    seconds{reg(rtc::kSeconds)};
  ::close(fd);
  return when;
}

LocalNanoseconds SystemClockNow() {
  const auto host = OpenRealHost(false);
  return host ? host->devices().localNow() : LocalNanoseconds{};
}

bool ReadByteWithin(int fd, int milliseconds) {
  pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
  char byte = 0;
  return ::poll(&ready, 1, milliseconds) == 1 && ::read(fd, &byte, 1) == 1;
}

// The child: the program on the host, which starts the default test at once
// and says when it runs.
[[noreturn]] void RunProgramWithATest(int running) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("KRONVEL_MACHINE", "machine=host", 1);
  char name[] = "kronvel2";
  char* argv[] = {name, nullptr};
  const int code = RunProgram(1, argv, [running](TForm1& form) {
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, running, &form] {
      if (!SimActive) {
        if (!StartPending) form.Simulate1->trigger();
        return;
      }
      [[maybe_unused]] const ssize_t written = ::write(running, "r", 1);
      poll->stop();
    });
    poll->start(20);
  });
  ::_exit(code);
}

class HostProgramEndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(HostProgramEndedBySignal, PutsTheTrueDateAndTimeBackOnTheRtc) {
  int running[2];
  ASSERT_EQ(::pipe(running), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunProgramWithATest(running[1]);
  ASSERT_TRUE(ReadByteWithin(running[0], 60000)) << "the rollover test did not start";
  EXPECT_EQ(floor<days>(RtcNow()), local_days{year{1999} / 12 / 31});

  const auto signalled = steady_clock::now();
  ::kill(child, GetParam());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const auto took = steady_clock::now() - signalled;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  const auto rtc = RtcNow();
  const auto late = SystemClockNow() - rtc;
  EXPECT_GE(late, -50ms);
  EXPECT_LT(late, 1s + 50ms);
  std::cout << "signal " << GetParam() << ": restored and ended after "
            << duration_cast<milliseconds>(took).count() << " ms\n";
  ::close(running[0]);
  ::close(running[1]);
}

INSTANTIATE_TEST_SUITE_P(Signals, HostProgramEndedBySignal,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// Root without CAP_SYS_RAWIO: what `capsh --drop` or a container leaves.
bool DropRawIo() {
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned bit = 1u << CAP_SYS_RAWIO;
  data[0].effective &= ~bit;
  data[0].permitted &= ~bit;
  data[0].inheritable &= ~bit;
  return ::syscall(SYS_capset, &header, data) == 0;
}

TEST(HostProgram, AStartWithoutPortAccessIsRefusedWithItsMessage) {
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(err[1], STDERR_FILENO);
    if (!DropRawIo()) ::_exit(91);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KRONVEL_MACHINE", "machine=host", 1);
    char name[] = "kronvel2";
    char* argv[] = {name, nullptr};
    ::_exit(RunProgram(1, argv));
  }
  ::close(err[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(err[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << message;
  // The refusal names the device it could not open; nothing opened it.
  EXPECT_NE(message.find("/dev/port"), std::string::npos) << message;
  EXPECT_NE(message.find("CAP_SYS_RAWIO"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

std::string VmProgram(const char* name) {
  const char* folder = std::getenv("KRONVEL_VM_BIN");
  return std::string{folder ? folder : "/bin"} + "/" + name;
}

// The computer is one machine: a second start while the program runs on it
// shows the running window (which has no Machine menu) and exits 0.
TEST(HostProgram, ASecondStartShowsTheRunningWindowAndExitsZero) {
  int shown[2];
  ASSERT_EQ(::pipe(shown), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::close(shown[0]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KRONVEL_MACHINE", "machine=host", 1);
    char name[] = "kronvel2";
    char* argv[] = {name, nullptr};
    const int fd = shown[1];
    ::_exit(RunProgram(1, argv, [fd](TForm1& form) {
      if (form.Machine1 != nullptr) ::_exit(92);
      form.showMinimized();
      auto* poll = new QTimer(&form);
      QObject::connect(poll, &QTimer::timeout, poll, [poll, fd, &form] {
        if (form.isMinimized() || !form.isActiveWindow()) return;
        [[maybe_unused]] const ssize_t written = ::write(fd, "s", 1);
        poll->stop();
      });
      QTimer::singleShot(0, &form, [poll, &form] {
        form.clearFocus();
        poll->start(20);
      });
    }));
  }
  ::close(shown[1]);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  const std::filesystem::path socket = std::filesystem::path{runtime} / "kronvel2-host";
  bool listening = false;
  for (int poll = 0; poll < 3000 && !listening; ++poll) {
    listening = std::filesystem::exists(socket);
    if (!listening) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(listening);
  EXPECT_FALSE(ReadByteWithin(shown[0], 0)) << "minimised until asked";

  const pid_t second = ::fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    ::setenv("KRONVEL_MACHINE", "machine=host", 1);
    const std::string program = VmProgram("kronvel2");
    ::execl(program.c_str(), "kronvel2", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the devices are the first's: it is asked instead";
  EXPECT_TRUE(ReadByteWithin(shown[0], 30000)) << "the first window is shown and active";

  ::kill(first, SIGTERM);
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  ::close(shown[0]);
}

std::string ReportProgram() {
  return VmProgram("kronvel-report");
}

// Ended during its first test, the report restores the RTC as the window does.
TEST(HostProgram, TheReportEndedBySignalPutsTheTrueDateAndTimeBack) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("KRONVEL_MACHINE", "machine=host", 1);
    const std::string program = ReportProgram();
    ::execl(program.c_str(), "kronvel-report", "--machine", "host", "--output", "/tmp/unwritten",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool testing = false;
  for (int poll = 0; poll < 6000 && !testing; ++poll) {
    testing = floor<days>(RtcNow()) == local_days{year{1999} / 12 / 31};
    if (!testing) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(testing) << "the report's first test never wrote its date";
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const auto rtc = RtcNow();
  const auto late = SystemClockNow() - rtc;
  EXPECT_GE(late, -50ms);
  EXPECT_LT(late, 1s + 50ms);
  EXPECT_FALSE(std::filesystem::exists("/tmp/unwritten"));
}

// The report with Change DOS Date allowed: every power-on rollover runs.
TEST(HostProgram, TheReportRunsToItsEndAndItsRowsMatchTheRtc) {
  const std::string output = "/tmp/host-report.json";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("KRONVEL_MACHINE", "machine=host,system-clock=writable", 1);
    const std::string program = ReportProgram();
    ::execl(program.c_str(), "kronvel-report", "--machine", "host", "--format", "json", "--output",
            output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  QFile file(QString::fromStdString(output));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
  EXPECT_TRUE(document["machine"].toString().startsWith("QEMU"))
      << document["machine"].toString().toStdString();
  EXPECT_EQ(document["settings"].toObject()["machine"].toString(), "host");
  const QJsonArray profiles = document["profiles"].toArray();
  ASSERT_EQ(profiles.size(), 1);
  // A question none of whose rows ran says so, and fails nothing.
  for (const auto& value : profiles[0].toObject()["verdicts"].toArray()) {
    const QJsonObject verdict = value.toObject();
    if (verdict["rows"].toInt() > 0) continue;
    EXPECT_TRUE(verdict["survives"].toBool()) << verdict["key"].toString().toStdString();
    EXPECT_TRUE(verdict["notRun"].toString().startsWith("not run"))
        << verdict["key"].toString().toStdString();
  }
  int powerOn = 0;
  for (const auto& value : profiles[0].toObject()["rows"].toArray()) {
    const QJsonObject row = value.toObject();
    const QJsonObject checks = row["checks"].toObject();
    if (row["kind"].toString() != "power-on") {
      EXPECT_EQ(checks["dos"].toObject()["verdict"].toString(), "not-checked");
      EXPECT_TRUE(row["notRun"].toBool()) << row["id"].toString().toStdString();
      EXPECT_FALSE(row["failed"].toBool()) << row["id"].toString().toStdString();
      continue;
    }
    ++powerOn;
    const std::string test = row["test"].toString().toStdString();
    // The change of century is run once more with Read Bios off, named so.
    constexpr std::string_view kReadBiosOff = " Read Bios off";
    const std::string name =
        test.ends_with(kReadBiosOff) ? test.substr(0, test.size() - kReadBiosOff.size()) : test;
    const RolloverTest* rollover = nullptr;
    for (const RolloverTest& t : kRolloverTests) {
      if (std::string{t.caption}.ends_with(name)) rollover = &t;
    }
    ASSERT_NE(rollover, nullptr) << test;
    // QEMU's chip carries the century: the RTC shows the next day, 10 s past midnight.
    const auto next = year_month_day{
        local_days{year{rollover->date.Year} / rollover->date.Month / rollover->date.Day} +
        days{1}};
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", static_cast<int>(next.year()),
                  static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day()));
    const QJsonObject rtc = checks["rtc"].toObject();
    EXPECT_TRUE(rtc["shown"].toString().startsWith(expected))
        << test << ": " << rtc["shown"].toString().toStdString();
    EXPECT_EQ(rtc["verdict"].toString(), "pass") << test;
    EXPECT_EQ(checks["restore"].toObject()["verdict"].toString(), "pass") << test;
  }
  // Each of the seven tests with both options, and the change of century with Read Bios off.
  EXPECT_EQ(powerOn, 29);
}

}  // namespace
}  // namespace kronvel::testing
