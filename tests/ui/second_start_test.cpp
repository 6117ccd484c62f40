// SPDX-License-Identifier: MIT
// A second start on the same CMOS file while the program runs: the running
// window comes to the front, restored and active, and the second process
// exits 0 saying so. Both use a runtime folder of the test's own.
#include <gtest/gtest.h>
#include <poll.h>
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
#include <string>

#include "program.h"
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

}  // namespace
}  // namespace kronvel::testing
