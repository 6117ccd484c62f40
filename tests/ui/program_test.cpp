// The program as started from the command line: the machine setting and the
// missing display, each refused in one line before anything starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// The user's environment, with a state folder of the test's own: the program
// never reaches the user's CMOS file.
class ProgramEnvironment {
 public:
  ProgramEnvironment() : env_(QProcessEnvironment::systemEnvironment()) {
    env_.insert("XDG_STATE_HOME", state_.path());
  }
  QProcessEnvironment& operator*() { return env_; }
  QProcessEnvironment* operator->() { return &env_; }

 private:
  QTemporaryDir state_;
  QProcessEnvironment env_;
};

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
  ProgramEnvironment env;
  env->insert("KRONVEL_MACHINE", "century=sometimes");
  env->insert("QT_QPA_PLATFORM", "offscreen");
  const ProgramRun run = RunProgram(*env);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.startsWith("KRONVEL_MACHINE")) << run.err.toStdString();
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
}

// Only a regular file (or none yet) is the program's to replace: a FIFO, which
// a reading open would wait on forever, or a folder is refused before
// anything starts, and left as it was.
TEST(ProgramTest, ACmosSettingNamingNoRegularFileIsRefusedInOneLineWithExitCode2) {
  QTemporaryDir folder;
  const std::string fifo = folder.filePath("fifo").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const QString& path : {QString::fromStdString(fifo), folder.path()}) {
    SCOPED_TRACE(path.toStdString());
    ProgramEnvironment env;
    env->insert("KRONVEL_MACHINE", "cmos=" + path);
    env->insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun run = RunProgram(*env);
    EXPECT_EQ(run.exitCode, 2);
    const QString line = run.err.section('\n', -2, -2);  // the framework may say things before it
    EXPECT_EQ(run.err.count("kronvel2:"), 1) << run.err.toStdString();
    EXPECT_TRUE(line.contains(path)) << run.err.toStdString();
    EXPECT_TRUE(line.contains("cmos=")) << run.err.toStdString();
  }
  EXPECT_EQ(QDir{folder.path()}.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList{"fifo"});
}

TEST(ProgramTest, NoDisplaySaysSoInOneLineAndHowToGetOne) {
  for (const char* display : {"", ":97"}) {
    ProgramEnvironment env;
    env->remove("QT_QPA_PLATFORM");
    env->remove("WAYLAND_DISPLAY");
    env->remove("KRONVEL_MACHINE");
    if (*display)
      env->insert("DISPLAY", display);
    else
      env->remove("DISPLAY");
    const ProgramRun run = RunProgram(*env);
    SCOPED_TRACE(display);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("xvfb-run make run")) << run.err.toStdString();
  }
}

}  // namespace
