// SPDX-License-Identifier: MIT
// The program as started from the command line: its help and version with or
// without a display, an unknown option, the machine setting and the missing
// display, each answered before anything starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// The user's environment, with a state and a runtime folder of the test's own:
// the program never reaches the user's CMOS file or a running program's socket.
class ProgramEnvironment {
 public:
  ProgramEnvironment() : env_(QProcessEnvironment::systemEnvironment()) {
    env_.insert("XDG_STATE_HOME", state_.path());
    env_.insert("XDG_RUNTIME_DIR", runtime_.path());
  }
  QProcessEnvironment& operator*() { return env_; }
  void RemoveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env_.remove(name);
  }
  QProcessEnvironment* operator->() { return &env_; }

 private:
  QTemporaryDir state_;
  QTemporaryDir runtime_;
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

// A display number no X server on this machine answers to.
std::string AbsentDisplay() {
  int number = 97;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  return ":" + std::to_string(number);
}

TEST(ProgramTest, NoDisplaySaysSoInOneLineAndHowToGetOne) {
  const std::string absent = AbsentDisplay();
  for (const char* display : {"", absent.c_str()}) {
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
    EXPECT_TRUE(run.err.contains("xvfb-run kronvel2")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("make")) << "an installed program has no Makefile";
  }
}

TEST(ProgramTest, HelpAndVersionNeedNoDisplay) {
  const struct {
    const char* argument;
    const char* says;
  } cases[] = {
      {.argument = "--help", .says = "Usage: kronvel2 [A]"},
      {.argument = "-h", .says = "Usage: kronvel2 [A]"},
      {.argument = "--version", .says = "kronvel2 "},
  };
  for (const auto& c : cases) {
    ProgramEnvironment env;
    env.RemoveDisplay();
    env->insert("KRONVEL_MACHINE", "century=sometimes");  // not even looked at
    const ProgramRun run = RunProgram(*env, {c.argument});
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(c.says)) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("make")) << run.out.toStdString();
  }
}

TEST(ProgramTest, AnUnknownOptionIsOneLineWithExitCode2) {
  for (const QStringList& arguments :
       {QStringList{"--frobnicate"}, QStringList{"-x"}, QStringList{"A", "-"},
        QStringList{"-platform", "offscreen", "--no-such"}}) {
    ProgramEnvironment env;
    env.RemoveDisplay();
    const ProgramRun run = RunProgram(*env, arguments);
    SCOPED_TRACE(arguments.join(' ').toStdString());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("kronvel2: unknown option " + arguments.last()))
        << run.err.toStdString();
  }
}

// The start's own arguments and the framework's options are no options of the
// program's: without a display, they get as far as the display.
TEST(ProgramTest, TheStartsArgumentsAndTheFrameworksOptionsAreTaken) {
  for (const QStringList& arguments :
       {QStringList{"A"}, QStringList{"a"}, QStringList{"AA"}, QStringList{"A", "B"},
        QStringList{"-style", "Fusion"}, QStringList{"--style=Fusion", "A"}}) {
    ProgramEnvironment env;
    env.RemoveDisplay();
    env->remove("KRONVEL_MACHINE");
    const ProgramRun run = RunProgram(*env, arguments);
    SCOPED_TRACE(arguments.join(' ').toStdString());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("no display")) << run.err.toStdString();
  }
}

}  // namespace
