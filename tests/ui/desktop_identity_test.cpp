// SPDX-License-Identifier: MIT
// What links the running program to its desktop entry: the application id
// the window system gets is the entry's name (and the AppStream id), and the
// entry names the window class the program's windows carry. And what the box
// tells a desktop user when a second start is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "program.h"
#include "second_start_refusal.h"
#include "ui/main_window.h"

namespace kronvel::testing {
namespace {

QString SourceFile(const char* path) {
  QFile file(QStringLiteral(KRONVEL_SOURCE_DIR "/") + QLatin1String(path));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The running program's desktop file name, as its first window is shown.
std::string DesktopFileNameOfTheProgram() {
  QTemporaryDir state;
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    ::setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KRONVEL_MACHINE", "cmos=none", 1);
    char name[] = "kronvel2";
    char* argv[] = {name, nullptr};
    const int code = RunProgram(1, argv, [fd = pipe[1]](TForm1& form) {
      const QByteArray id = QGuiApplication::desktopFileName().toUtf8();
      [[maybe_unused]] const ssize_t written = ::write(fd, id.constData(), id.size());
      ::close(fd);
      form.close();
    });
    ::_exit(code);
  }
  ::close(pipe[1]);
  std::string id;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) id.append(buffer, got);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return id;
}

TEST(DesktopIdentity, TheWindowsApplicationIdIsTheDesktopEntrysName) {
  const QString metainfo = SourceFile("app/org.kronvel.kronvel2.metainfo.xml");
  const QString appId =
      QRegularExpression(QStringLiteral("<id>([^<]+)</id>")).match(metainfo).captured(1);
  ASSERT_FALSE(appId.isEmpty());
  EXPECT_EQ(DesktopFileNameOfTheProgram(), appId.toStdString());
  const QString entry = SourceFile(("app/" + appId + ".desktop").toLocal8Bit().constData());
  ASSERT_FALSE(entry.isEmpty()) << "the desktop entry is named after the id";
  // On X11 the windows' class is the program's name, as Qt takes it.
  EXPECT_TRUE(entry.contains(QStringLiteral("\nStartupWMClass=kronvel2\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=kronvel2\n")));
}

TEST(SecondStartRefusal, TellsADesktopUserWhatToDoAndKeepsTheMessage) {
  const std::string message = "kronvel2: the CMOS file /f is in use by another kronvel2; ...";
  const QString noFolder = SecondStartRefusal(message, false);
  EXPECT_TRUE(noFolder.contains("Switch to its window from the taskbar")) << noFolder.toStdString();
  EXPECT_TRUE(noFolder.contains("close it and start Kronvel again"));
  EXPECT_TRUE(noFolder.contains("XDG_RUNTIME_DIR"));
  EXPECT_TRUE(noFolder.contains("desktop's menu"));
  EXPECT_TRUE(noFolder.endsWith(QString::fromStdString(message)));
  const QString withFolder = SecondStartRefusal(message, true);
  EXPECT_TRUE(withFolder.contains("Switch to its window from the taskbar"));
  EXPECT_FALSE(withFolder.contains("XDG_RUNTIME_DIR")) << "the folder was there: not the cause";
}

}  // namespace
}  // namespace kronvel::testing
