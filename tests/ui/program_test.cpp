// The program as started from the command line: the machine setting and the
// missing display, each refused in one line before anything starts.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct ProgramRun {
  int exitCode;
  QString out;
  QString err;
};

ProgramRun RunProgram(const QProcessEnvironment& env, const QStringList& arguments = {}) {
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(KRONVEL_PROGRAM), arguments);
  EXPECT_TRUE(program.waitForFinished(30000));
  return {program.exitCode(), QString::fromLocal8Bit(program.readAllStandardOutput()),
          QString::fromLocal8Bit(program.readAllStandardError())};
}

TEST(ProgramTest, ABadMachineSettingIsReportedInOneLineWithExitCode2) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KRONVEL_MACHINE", "century=sometimes");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const ProgramRun run = RunProgram(env);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.startsWith("KRONVEL_MACHINE")) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
}

TEST(ProgramTest, NoDisplaySaysSoInOneLineAndHowToGetOne) {
  for (const char* display : {"", ":97"}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("KRONVEL_MACHINE");
    if (*display)
      env.insert("DISPLAY", display);
    else
      env.remove("DISPLAY");
    const ProgramRun run = RunProgram(env);
    SCOPED_TRACE(display);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("xvfb-run make run")) << run.err.toStdString();
  }
}

}  // namespace
