// SPDX-License-Identifier: MIT
#include "help/help_file_reader.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "help_test_files.h"

namespace kronvel {
namespace {

// Files in a temporary directory are read with ReadHelpFile, which returns either a HelpDocument
// or a finished message as a QString. The message names the path, and for a fault in the text also
// the line and the parser's own reason.
TEST(HelpFileReader, ReportsAFileItCannotOpenByItsPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Two ways to fail: the first path exists but is a directory, the second does not exist.
  const QString paths[] = {dir.path(), dir.filePath(QStringLiteral("gone.hlp"))};
  for (const QString& path : paths) {
    const auto read = ReadHelpFile(path);
    ASSERT_TRUE(std::holds_alternative<QString>(read)) << path.toStdString();
    const QString& message = std::get<QString>(read);
    EXPECT_TRUE(message.contains(path + QStringLiteral(" cannot be read")))
        << message.toStdString();
  }
}

TEST(HelpFileReader, NamesTheLineOfAFault) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The unknown directive stands on the third line, which is the number expected in the message.
  const QString path = WriteFile(dir, QStringLiteral("x.hlp"), "@helpfile 1\n@topic A\n@oops\n");
  const auto read = ReadHelpFile(path);
  ASSERT_TRUE(std::holds_alternative<QString>(read));
  EXPECT_EQ(
      std::get<QString>(read),
      QStringLiteral("The help file %1 is damaged at line 3: unknown directive @oops.").arg(path));
}

TEST(HelpFileReader, ReadsAGoodFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto read = ReadHelpFile(WriteFile(dir, QStringLiteral("x.hlp"), kSampleHelpFile));
  ASSERT_TRUE(std::holds_alternative<HelpDocument>(read));
  EXPECT_EQ(std::get<HelpDocument>(read).topics.size(), 3u);
}

}  // namespace
}  // namespace kronvel
