// SPDX-License-Identifier: MIT
#include "help/help_file_locator.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kronvel {
namespace {

// Tests lay out files in temporary directories made afresh for them and ask FindHelpFile which one
// it picks, with the program directory searched first and the data directory second. Touch creates
// an empty file and returns its absolute path, which the search result is compared with. The
// working directory is kept out of Directories(), so a file placed there must stay unfound. The
// last test needs no fixture, since it checks the list that HelpFileDirectories builds by itself.
class HelpFileLocator : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // directory that could not be created.
    ASSERT_TRUE(programDir_.isValid());
    ASSERT_TRUE(dataDir_.isValid());
    ASSERT_TRUE(workingDir_.isValid());
  }

  static QString Touch(const QTemporaryDir& dir, const QString& name) {
    QFile file(dir.filePath(name));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which compiles only in a
    // function returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return QFileInfo(file).absoluteFilePath();
  }

  QStringList Directories() const { return {programDir_.path(), dataDir_.path()}; }

  QTemporaryDir programDir_;
  QTemporaryDir dataDir_;
  QTemporaryDir workingDir_;
};

TEST_F(HelpFileLocator, FindsTheFileBesideTheProgram) {
  const QString path = Touch(programDir_, QStringLiteral("kronvel2.HLP"));
  EXPECT_EQ(FindHelpFile(QStringLiteral("kronvel2.HLP"), Directories()), path);
}

TEST_F(HelpFileLocator, ComparesNamesWithoutRegardToCase) {
  const QString path = Touch(programDir_, QStringLiteral("KRONVEL2.hlp"));
  // The expected path keeps the spelling on disk, so a result built from the requested name fails
  // here even where the file system ignores case.
  EXPECT_EQ(FindHelpFile(QStringLiteral("kronvel2.HLP"), Directories()), path);
}

TEST_F(HelpFileLocator, PrefersTheExactNameWhereBothCasesExist) {
  Touch(programDir_, QStringLiteral("KRONVEL2.HLP"));
  // The exact name is neither the first nor the last made, nor the first or last in byte order, so
  // picking by position cannot pass.
  const QString exact = Touch(programDir_, QStringLiteral("kronvel2.HLP"));
  Touch(programDir_, QStringLiteral("kronvel2.hlp"));
  // Where case is ignored, the three calls open one and the same file and the directory lists a
  // single entry.
  if (QDir(programDir_.path()).entryList(QDir::Files).size() < 3) {
    GTEST_SKIP() << "the file system does not tell names apart by case";
  }
  EXPECT_EQ(FindHelpFile(QStringLiteral("kronvel2.HLP"), Directories()), exact);
}

TEST_F(HelpFileLocator, LooksBesideTheProgramBeforeTheDataDirectory) {
  const QString beside = Touch(programDir_, QStringLiteral("kronvel2.hlp"));
  Touch(dataDir_, QStringLiteral("kronvel2.HLP"));
  // The order of directories outweighs the spelling: the exact name in the second directory loses
  // to the inexact one in the first.
  EXPECT_EQ(FindHelpFile(QStringLiteral("kronvel2.HLP"), Directories()), beside);
}

TEST_F(HelpFileLocator, FallsBackToTheDataDirectory) {
  const QString installed = Touch(dataDir_, QStringLiteral("kronvel2.HLP"));
  EXPECT_EQ(FindHelpFile(QStringLiteral("kronvel2.HLP"), Directories()), installed);
}

TEST_F(HelpFileLocator, NeverLooksInTheWorkingDirectory) {
  Touch(workingDir_, QStringLiteral("kronvel2.HLP"));
  const QString before = QDir::currentPath();
  // The working directory belongs to the whole process, so both results are stored and the old
  // directory put back before they are checked.
  ASSERT_TRUE(QDir::setCurrent(workingDir_.path()));
  const auto plain = FindHelpFile(QStringLiteral("kronvel2.HLP"), Directories());
  const auto withRelative = FindHelpFile(QStringLiteral("kronvel2.HLP"),
                                         {QString(), QStringLiteral("."), QStringLiteral("./")});
  QDir::setCurrent(before);
  EXPECT_FALSE(plain);
  EXPECT_FALSE(withRelative) << "relative directories would mean the working directory";
}

TEST_F(HelpFileLocator, TakesOnlyABareFileName) {
  const QString path = Touch(programDir_, QStringLiteral("kronvel2.HLP"));
  // Joined to the program directory, the second and third names lead to a file that exists, so
  // only the form of the name can be the ground for refusal.
  const QString names[] = {
      path,
      QStringLiteral("../") + QFileInfo(path).dir().dirName() + QStringLiteral("/kronvel2.HLP"),
      QStringLiteral("./kronvel2.HLP"), QString()};
  for (const QString& name : names) {
    EXPECT_FALSE(FindHelpFile(name, Directories())) << name.toStdString();
  }
}

TEST_F(HelpFileLocator, SkipsADirectoryOfThatName) {
  ASSERT_TRUE(QDir(programDir_.path()).mkdir(QStringLiteral("kronvel2.HLP")));
  const QString installed = Touch(dataDir_, QStringLiteral("kronvel2.HLP"));
  EXPECT_EQ(FindHelpFile(QStringLiteral("kronvel2.HLP"), Directories()), installed);
}

TEST(HelpFileDirectories, AreTheProgramsDirectoryThenItsTreesDataDirectoryThenThePrefixs) {
  const QStringList directories = HelpFileDirectories();
  ASSERT_EQ(directories.size(), 3);
  const QString programDir = QCoreApplication::applicationDirPath();
  EXPECT_EQ(directories[0], programDir);
  // bin/../share/kronvel of wherever the tree is, with no ".." left in it.
  EXPECT_EQ(directories[1], QDir::cleanPath(directories[1])) << directories[1].toStdString();
  // For a program in /opt/k/bin, path() gives /opt/k, and /opt/k/share/kronvel passes.
  EXPECT_TRUE(directories[1].startsWith(QFileInfo(programDir).path()))
      << directories[1].toStdString();
  EXPECT_TRUE(directories[1].endsWith(u"/kronvel")) << directories[1].toStdString();
  EXPECT_TRUE(QDir::isAbsolutePath(directories[2])) << directories[2].toStdString();
  EXPECT_TRUE(directories[2].endsWith(u"/kronvel")) << directories[2].toStdString();
}

}  // namespace
}  // namespace kronvel
