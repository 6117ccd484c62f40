// SPDX-License-Identifier: MIT
// A second start on the same CMOS file while the program runs: the running
// window comes to the front, restored and active, and the second process
// exits 0 saying so; twenty at once run one machine. Both use a runtime
// folder of the test's own; one another user could write into is not used.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "program.h"
#include "single_instance.h"
#include "ui/main_window.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = 30000;

bool ReadByteWithin(int fd, int milliseconds) {
  pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
  char byte = 0;
  return ::poll(&ready, 1, milliseconds) == 1 && ::read(fd, &byte, 1) == 1;
}

// The child: the program, its window minimised, which says once it is shown
// again and active.
[[noreturn]] void RunMinimised(const QString& state, const QString& runtime, int shown) {
  ::setenv("XDG_STATE_HOME", state.toLocal8Bit().constData(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("KRONVEL_MACHINE", "start=2010-06-15T12:00:00", 1);
  char name[] = "kronvel2";
  char* argv[] = {name, nullptr};
  const int code = RunProgram(1, argv, [shown](TForm1& form) {
    form.showMinimized();
    auto* poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, &form] {
      if (form.isMinimized() || !form.isActiveWindow()) return;
      [[maybe_unused]] const ssize_t written = ::write(shown, "s", 1);
      poll->stop();
    });
    // Active only once the second start asked: it starts inactive.
    QTimer::singleShot(0, &form, [poll, &form] {
      form.clearFocus();
      poll->start(20);
    });
  });
  ::_exit(code);
}

TEST(SecondStart, ShowsTheRunningWindowAndExitsZero) {
  QTemporaryDir state;
  QTemporaryDir runtime;
  int shown[2];
  ASSERT_EQ(::pipe(shown), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunMinimised(state.path(), runtime.path(), shown[1]);
  ::close(shown[1]);

  // The first listens once it holds its CMOS file.
  bool listening = false;
  for (int waited = 0; waited < kWaitMs && !listening; waited += 10) {
    listening = !QDir(runtime.path()).entryList({"kronvel2-*"}, QDir::System).isEmpty();
    if (!listening) QThread::msleep(10);
  }
  ASSERT_TRUE(listening);
  EXPECT_FALSE(ReadByteWithin(shown[0], 0)) << "minimised until asked";

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_STATE_HOME", state.path());
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KRONVEL_MACHINE", "");
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(KRONVEL_PROGRAM), {});
  ASSERT_TRUE(second.waitForFinished(kWaitMs));
  EXPECT_EQ(second.exitCode(), 0);
  const QString err = QString::fromLocal8Bit(second.readAllStandardError());
  EXPECT_TRUE(err.contains("already running")) << err.toStdString();
  EXPECT_TRUE(ReadByteWithin(shown[0], kWaitMs)) << "the first window is shown and active";

  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended as from its window";
  ::close(shown[0]);
}

// The environment of a start of the program on the CMOS file `cmos`.
QProcessEnvironment StartEnvironment(const QString& state, const QString& runtime,
                                     const QString& cmos) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_STATE_HOME", state);
  env.insert("XDG_RUNTIME_DIR", runtime);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KRONVEL_MACHINE", "cmos=" + cmos);
  env.insert("KRONVEL_REPORT_FIRST_PAINT", "1");
  return env;
}

// Started, and painted its window: the machine runs. What it said so far is in `err`.
bool StartedAndPainted(QProcess& program, const QProcessEnvironment& env, QByteArray& err) {
  program.setProcessEnvironment(env);
  program.setReadChannel(QProcess::StandardError);
  program.start(QStringLiteral(KRONVEL_PROGRAM), {});
  while (!err.contains("first-paint ")) {
    if (!program.waitForReadyRead(kWaitMs)) return false;
    err += program.readAllStandardError();
  }
  return true;
}

// Ended as from its window by SIGTERM; all it said on stderr.
std::string Ended(QProcess& program, QByteArray err = {}) {
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(kWaitMs));
  return (err + program.readAllStandardError()).toStdString();
}

// A listening socket at `path`, of this process: a start that asks it shows
// up as a connection waiting.
int ListenAt(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  EXPECT_EQ(::listen(fd, 8), 0);
  return fd;
}

bool SomeoneConnected(int listening) {
  const int connection = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK);
  if (connection < 0) return false;
  ::close(connection);
  return true;
}

// Starts at the same instant on one CMOS file: the one that takes the file
// runs the machine; every other waits for it to listen and hands over,
// exit 0 and no refusal.
TEST(SecondStart, TwentyAtOnceRunOneMachineAndEveryOtherHandsOver) {
  constexpr int kStarts = 20;
  QTemporaryDir state;
  QTemporaryDir runtime;
  QProcessEnvironment env = StartEnvironment(state.path(), runtime.path(), state.filePath("cmos"));
  env.remove("KRONVEL_REPORT_FIRST_PAINT");
  std::vector<std::unique_ptr<QProcess>> starts;
  for (int i = 0; i < kStarts; ++i) {
    starts.push_back(std::make_unique<QProcess>());
    starts.back()->setProcessEnvironment(env);
    starts.back()->start(QStringLiteral(KRONVEL_PROGRAM), {});
  }
  const auto running = [&] {
    return std::ranges::count_if(starts,
                                 [](const auto& p) { return p->state() != QProcess::NotRunning; });
  };
  for (int waited = 0; waited < 3 * kWaitMs && running() > 1; waited += 20) {
    for (auto& start : starts) {
      if (start->state() != QProcess::NotRunning) start->waitForFinished(1);
    }
    QThread::msleep(20);
  }
  ASSERT_EQ(running(), 1) << "one machine runs";
  for (auto& start : starts) {
    if (start->state() != QProcess::NotRunning) {
      Ended(*start);
      continue;
    }
    const std::string err = start->readAllStandardError().toStdString();
    EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start->exitCode(), 0) << err;
    EXPECT_THAT(err, ::testing::HasSubstr("already running")) << err;
    EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("in use"))) << err;
  }
}

// The holder of the CMOS file has not begun to listen yet (here: the test,
// which holds the file's lock and listens a moment later): the start waits
// for it and hands over instead of being refused.
TEST(SecondStart, AStartWaitsForTheHolderOfItsFileToListen) {
  QTemporaryDir state;
  QTemporaryDir runtime;
  const QString cmos = state.filePath("cmos");
  const int lock = ::open(QFile::encodeName(cmos + ".lock").constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

  QProcess start;
  start.setProcessEnvironment(StartEnvironment(state.path(), runtime.path(), cmos));
  start.start(QStringLiteral(KRONVEL_PROGRAM), {});
  ASSERT_TRUE(start.waitForStarted(kWaitMs));
  ASSERT_FALSE(start.waitForFinished(1000)) << start.readAllStandardError().toStdString();

  const int listening = ListenAt((runtime.path() + '/').toStdString() +
                                 SingleInstance::SocketName(cmos.toStdString()));
  pollfd asked{.fd = listening, .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&asked, 1, kWaitMs), 1) << "asked once it listens";
  const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_TRUE(ReadByteWithin(connection, kWaitMs));
  ASSERT_EQ(::write(connection, "K", 1), 1);
  ASSERT_TRUE(start.waitForFinished(kWaitMs));
  EXPECT_EQ(start.exitCode(), 0);
  EXPECT_THAT(start.readAllStandardError().toStdString(), ::testing::HasSubstr("already running"));
  ::close(connection);
  ::close(listening);
  ::close(lock);
}

// A crash leaves the socket file behind: the next program removes it and
// listens there, on a socket of this user alone, which it removes at its end.
TEST(SecondStart, ASocketFileLeftByACrashIsReplaced) {
  QTemporaryDir state;
  QTemporaryDir runtime;
  const QString cmos = state.filePath("cmos");
  const std::string socket =
      (runtime.path() + '/').toStdString() + SingleInstance::SocketName(cmos.toStdString());
  ::close(ListenAt(socket));  // closed without removing its file
  struct stat left {};
  ASSERT_EQ(::lstat(socket.c_str(), &left), 0);

  const QProcessEnvironment env = StartEnvironment(state.path(), runtime.path(), cmos);
  QProcess first;
  QByteArray err;
  ASSERT_TRUE(StartedAndPainted(first, env, err));
  struct stat listening {};
  ASSERT_EQ(::lstat(socket.c_str(), &listening), 0);
  EXPECT_TRUE(S_ISSOCK(listening.st_mode));
  EXPECT_EQ(listening.st_mode & 077, 0u)
      << "no one else may connect: mode " << std::oct << (listening.st_mode & 0777);

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(KRONVEL_PROGRAM), {});
  ASSERT_TRUE(second.waitForFinished(kWaitMs));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_THAT(second.readAllStandardError().toStdString(), ::testing::HasSubstr("already running"));

  Ended(first);
  EXPECT_NE(::lstat(socket.c_str(), &listening), 0) << "removed at the end";
}

struct UntrustedFolder {
  const char* name;
  const char* variable;  // XDG_RUNTIME_DIR, inside the test's folder
  mode_t mode;
  const char* said;  // in the one line the start prints
};

void PrintTo(const UntrustedFolder& folder, std::ostream* os) {
  *os << folder.name;
}

class UntrustedRuntimeFolder : public ::testing::TestWithParam<UntrustedFolder> {};

// A runtime folder others can write into (or a relative path, which names
// nothing certain) is not used: a listener planted at the socket's name is
// never asked, the program starts its machine and says why in one line.
TEST_P(UntrustedRuntimeFolder, IsNotUsedAndTheStartSaysWhy) {
  const UntrustedFolder& c = GetParam();
  QTemporaryDir state;
  QTemporaryDir work;
  ASSERT_TRUE(QDir(work.path()).mkdir("run"));
  const QString run = work.filePath("run");
  ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), c.mode), 0);
  const QString cmos = state.filePath("cmos");
  const int planted =
      ListenAt((run + '/').toStdString() + SingleInstance::SocketName(cmos.toStdString()));

  const QString variable = c.variable[0] == '/' ? run : QString::fromLatin1(c.variable);
  QProcess program;
  program.setWorkingDirectory(work.path());
  QByteArray said;
  ASSERT_TRUE(StartedAndPainted(program, StartEnvironment(state.path(), variable, cmos), said));
  const std::string err = Ended(program, said);
  EXPECT_FALSE(SomeoneConnected(planted)) << "the planted listener was never asked";
  ::close(planted);
  EXPECT_THAT(err, ::testing::HasSubstr("XDG_RUNTIME_DIR=" + variable.toStdString() + " " + c.said +
                                        "; a start on a machine that runs already is "
                                        "refused instead of showing its window\n"));
  EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("already running")));
  EXPECT_EQ(QDir(run).entryList(QDir::System | QDir::Files).size(), 1) << "no socket of its own";
}

INSTANTIATE_TEST_SUITE_P(SecondStart, UntrustedRuntimeFolder,
                         ::testing::Values(UntrustedFolder{.name = "WorldWritable",
                                                           .variable = "/",
                                                           .mode = 01777,
                                                           .said = "has mode 1777, not 0700"},
                                           UntrustedFolder{.name = "GroupReadable",
                                                           .variable = "/",
                                                           .mode = 0750,
                                                           .said = "has mode 0750, not 0700"},
                                           UntrustedFolder{.name = "Relative",
                                                           .variable = "run",
                                                           .mode = 0700,
                                                           .said = "is not an absolute path"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kronvel::testing
