// SPDX-License-Identifier: MIT
// The built program on its CMOS file, as a real process: killed at any instant
// it restarts with the RTC where it should be; a second program on the same
// file is refused.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <optional>
#include <string>

#include "cmos_file_reading.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

class CmosFileProgramTest : public ::testing::Test {
 protected:
  CmosFileProgramTest() : path_(state_.path().toStdString() + "/kronvel/cmos") {}

  // The program on the offscreen platform, its state folder the test's own,
  // and no runtime folder: no socket through which a second start could ask
  // the first to show its window.
  void Start(QProcess& program, const QString& machine = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", state_.path());
    env.remove("XDG_RUNTIME_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KRONVEL_MACHINE", machine);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KRONVEL_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
  }

  // Waits until the file holds a record saved later than `after`.
  std::optional<CmosRecord> SavedAfter(std::chrono::sys_time<std::chrono::nanoseconds> after) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
      if (auto record = ReadCmosFile(path_); record && record->savedAt > after) return record;
      QThread::msleep(10);
    }
    return std::nullopt;
  }

  static void Kill(QProcess& program) {
    program.kill();  // SIGKILL: nothing of the program runs after it
    program.waitForFinished(10000);
  }

  QTemporaryDir state_;
  std::string path_;
};

TEST_F(CmosFileProgramTest, KilledAtAnyInstantRestartsWithTheRtcWhereItShouldBe) {
  QProcess first;
  Start(first, "start=2010-06-15T12:00:00");
  const auto origin = SavedAfter({});
  ASSERT_TRUE(origin) << "the program saved no CMOS file";
  Kill(first);

  // Kill points spread over the start-up and its save, and after it.
  for (int round = 0; round < 12; ++round) {
    QProcess program;
    Start(program);
    QThread::msleep(static_cast<unsigned long>((round * 47) % 420));
    Kill(program);
    const auto record = ReadCmosFile(path_);
    ASSERT_TRUE(record) << "round " << round << ": the file is missing or not valid";
    const auto now = std::chrono::system_clock::now();
    const auto off = RtcTimeAt(*record, now) - RtcTimeAt(*origin, now);
    EXPECT_LT(std::chrono::abs(off), 1s) << "round " << round << ": RTC off by "
                                         << std::chrono::duration<double>(off).count() << " s";
  }

  // And a start that is let to finish agrees too.
  const auto before = std::chrono::system_clock::now();
  QProcess last;
  Start(last);
  const auto restarted = SavedAfter(before);
  ASSERT_TRUE(restarted);
  const auto now = std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(RtcTimeAt(*restarted, now) - RtcTimeAt(*origin, now)), 1s);
  Kill(last);
}

TEST_F(CmosFileProgramTest, ASecondProgramOnTheSameFileIsRefused) {
  QProcess first;
  Start(first, "start=2010-06-15T12:00:00");
  ASSERT_TRUE(SavedAfter({}));

  QProcess second;
  Start(second);
  ASSERT_TRUE(second.waitForFinished(30000));
  const QString err = QString::fromLocal8Bit(second.readAllStandardError());
  EXPECT_EQ(second.exitCode(), 2);
  const QString line = err.section('\n', -2, -2);  // the framework may say things before it
  EXPECT_TRUE(line.contains(QString::fromStdString(path_))) << err.toStdString();
  EXPECT_TRUE(line.contains("cmos=")) << err.toStdString();

  // With another file it starts.
  QProcess third;
  Start(third, "cmos=none");
  EXPECT_FALSE(third.waitForFinished(1500));
  Kill(third);
  Kill(first);
}

}  // namespace
}  // namespace kronvel::testing
