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
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "host/host_start.h"
#include "host/test_record.h"
#include "pc/bcd_digits.h"
#include "pc/day_ticks.h"
#include "pc/pc.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"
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
  // Only ever the virtual PC's ports: host_vm_tests is not run by ctest, and
  // its main refuses to start outside QEMU (the kernel command line's marker).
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

// The system clock in the RTC's scale.
LocalNanoseconds SystemClockNow() {
  const auto host = OpenRealHost(false);
  return host ? TrueTimeOnRtc(*host) : LocalNanoseconds{};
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
    constexpr RolloverTest kPast2099[] = {{"2099->2100", {2099, 12, 31}},
                                          {"2100 Leap Year", {2100, 2, 28}}};
    const RolloverTest* rollover = nullptr;
    for (const RolloverTest& t : kRolloverTests) {
      if (std::string{t.caption}.ends_with(name)) rollover = &t;
    }
    for (const RolloverTest& t : kPast2099) {
      if (t.caption == test) rollover = &t;
    }
    ASSERT_NE(rollover, nullptr) << test;
    const QJsonObject rtc = checks["rtc"].toObject();
    EXPECT_EQ(checks["restore"].toObject()["verdict"].toString(), "pass") << test;
    if (rollover->date.Year > 2004) {
      // Past 2099 the driver's reading is the machine's own: i440FX's kernel
      // uses no century byte and reads 2000.
      std::cout << test << ": RTC " << rtc["shown"].toString().toStdString() << ", BIOS "
                << checks["bios"].toObject()["shown"].toString().toStdString() << '\n';
    }
    // QEMU's chip carries the century, 2100 not leap: the RTC shows the next
    // day, 10 s past midnight.
    const auto next = year_month_day{
        local_days{year{rollover->date.Year} / rollover->date.Month / rollover->date.Day} +
        days{1}};
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", static_cast<int>(next.year()),
                  static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day()));
    EXPECT_TRUE(rtc["shown"].toString().startsWith(expected))
        << test << ": " << rtc["shown"].toString().toStdString();
    EXPECT_EQ(rtc["verdict"].toString(), "pass") << test;
  }
  // Each of the seven tests with both options, the change of century with
  // Read Bios off, and the two rows past 2099.
  EXPECT_EQ(powerOn, 29 + 2);
  EXPECT_EQ(document["rtcScale"].toString().toStdString(),
            std::string{RtcScaleKey(ReadAdjtimeScale().scale)});
}

// A test's devices that end the process as kill -9 would, just before their
// Nth operation: a port write, an RTC or a system clock set.
class KilledAt final : public HostDevices {
 public:
  KilledAt(std::unique_ptr<HostDevices> real, int at) : real_(std::move(real)), at_(at) {}
  uint8_t in(uint16_t port) override { return real_->in(port); }
  void out(uint16_t port, uint8_t value) override {
    Step();
    real_->out(port, value);
  }
  void holdRtc(bool hold) override { real_->holdRtc(hold); }
  std::optional<RtcDriverTime> readRtc() override { return real_->readRtc(); }
  bool setRtc(const RtcDriverTime& time) override {
    Step();
    return real_->setRtc(time);
  }
  LocalNanoseconds localNow() const override { return real_->localNow(); }
  bool setLocalNow(LocalNanoseconds time) override {
    Step();
    return real_->setLocalNow(time);
  }
  seconds utcOffsetAt(LocalNanoseconds at) const override { return real_->utcOffsetAt(at); }
  nanoseconds monotonicNow() const override { return real_->monotonicNow(); }
  nanoseconds bootNow() const override { return real_->bootNow(); }
  std::string bootId() const override { return real_->bootId(); }
  void sleepFor(nanoseconds time) override { real_->sleepFor(time); }
  bool rtcKeptInStep() const override { return real_->rtcKeptInStep(); }
  std::optional<int> clockStatus() const override { return real_->clockStatus(); }
  bool setClockStatus(int status) override { return real_->setClockStatus(status); }
  int steps() const { return steps_; }

 private:
  void Step() {
    if (++steps_ == at_) ::kill(::getpid(), SIGKILL);
  }
  std::unique_ptr<HostDevices> real_;
  int at_;
  int steps_ = 0;
};

// The child: a test and its restore as the window makes them (the test date
// through the BIOS, DOS's date on the system clock, the true time back), its
// process killed before its Nth operation; with none, it exits with the count.
[[noreturn]] void TestKilledAt(int at) {
  auto opened = OpenLinuxDevices(true);
  if (!std::holds_alternative<std::unique_ptr<HostDevices>>(opened)) ::_exit(200);
  auto devices =
      std::make_unique<KilledAt>(std::move(std::get<std::unique_ptr<HostDevices>>(opened)), at);
  KilledAt& counted = *devices;
  HostPc pc(std::move(devices), true, ReadAdjtimeScale().scale);
  pc.KeepTestRecordIn(DefaultTestRecordPath());
  const LocalNanoseconds before = pc.devices().localNow();
  const nanoseconds since = pc.devices().monotonicNow();
  const auto truth = [&] { return before + (pc.devices().monotonicNow() - since); };
  Regs date;
  date.setAh(bios::kSetRtcDate);
  date.cx = 0x1999;
  date.dx = 0x1231;
  pc.intr(kBiosTimeVector, date);
  Regs time;
  time.setAh(bios::kSetRtcTime);
  time.cx = 0x2359;
  time.dx = 0x5000;
  pc.intr(kBiosTimeVector, time);
  Regs dos;
  dos.setAh(dos::kSetDate);
  dos.cx = 1999;
  dos.dx = 0x0C1F;
  pc.intr(kDosVector, dos);
  // The restore: DOS's true date, the tick count of its true time of day.
  const year_month_day today{floor<days>(truth())};
  Regs back;
  back.setAh(dos::kSetDate);
  back.cx = static_cast<uint16_t>(static_cast<int>(today.year()));
  back.setDh(static_cast<uint8_t>(static_cast<unsigned>(today.month())));
  back.setDl(static_cast<uint8_t>(static_cast<unsigned>(today.day())));
  pc.intr(kDosVector, back);
  const LocalNanoseconds now = truth();
  const uint32_t count =
      TicksForHundredthsOfDay(duration_cast<milliseconds>(now - floor<days>(now)).count() / 10);
  Regs ticks;
  ticks.setAh(bios::kSetTickCount);
  ticks.cx = static_cast<uint16_t>(count >> 16);
  ticks.dx = static_cast<uint16_t>(count & 0xFFFF);
  pc.intr(kBiosTimeVector, ticks);
  pc.PutTrueTimeOnRtc();
  ::_exit(std::min(counted.steps(), 199));
}

uint8_t PortRegister(uint8_t index) {
  const int fd = ::open("/dev/port", O_RDWR | O_CLOEXEC);
  uint8_t value = 0xFF;
  if (fd >= 0 && ::pwrite(fd, &index, 1, kRtcIndexPort) == 1) {
    [[maybe_unused]] const ssize_t read = ::pread(fd, &value, 1, kRtcDataPort);
  }
  if (fd >= 0) ::close(fd);
  return value;
}

// The system clock less CLOCK_BOOTTIME: what no setting of it keeps.
nanoseconds SystemFromBoot() {
  timespec real{}, boot{};
  ::clock_gettime(CLOCK_REALTIME, &real);
  ::clock_gettime(CLOCK_BOOTTIME, &boot);
  return seconds{real.tv_sec - boot.tv_sec} + nanoseconds{real.tv_nsec - boot.tv_nsec};
}

// kill -9 before each operation of a test and of its restore (the divider
// held among them), then a start that repairs: the RTC running within a
// second of the system clock in its scale, 32h as before, the record gone.
TEST(HostProgram, AStartAfterKillNineAtAnyPhaseRepairsTheClocks) {
  const uint8_t century = PortRegister(rtc::kCentury);
  const nanoseconds systemFromBoot = SystemFromBoot();
  const pid_t counting = ::fork();
  ASSERT_GE(counting, 0);
  if (counting == 0) TestKilledAt(0);
  int status = 0;
  ASSERT_EQ(::waitpid(counting, &status, 0), counting);
  ASSERT_TRUE(WIFEXITED(status));
  const int operations = WEXITSTATUS(status);
  ASSERT_GT(operations, 5);
  ASSERT_LT(operations, 199);
  for (int at = 1; at <= operations; ++at) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) TestKilledAt(at);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "at " << at;
    auto started = StartHost(true, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<HostStarted>(started)) << "at " << at;
    HostStarted& host = std::get<HostStarted>(started);
    if (host.chipStopped) host.pc->SetChipGoing();
    EXPECT_FALSE(LoadTestRecord(DefaultTestRecordPath())) << "at " << at;
    EXPECT_EQ(PortRegister(rtc::kRegA) & rtc::kRegADividerMask, rtc::kRegADivider32kHz)
        << "at " << at;
    EXPECT_EQ(PortRegister(rtc::kRegB) & rtc::kRegBSet, 0) << "at " << at;
    EXPECT_EQ(PortRegister(rtc::kCentury), century) << "at " << at;
    const LocalNanoseconds truth = TrueTimeOnRtc(*host.pc);
    host.pc.reset();
    const auto off = truth - RtcNow();
    EXPECT_LT(abs(off), 1s) << "at " << at << (host.repaired ? ": " + *host.repaired : "");
    EXPECT_LT(abs(SystemFromBoot() - systemFromBoot), 100ms) << "at " << at;
  }
  std::cout << "kill -9 at each of " << operations << " operations: repaired\n";
}

}  // namespace
}  // namespace kronvel::testing
