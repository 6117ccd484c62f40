// SPDX-License-Identifier: MIT
// The help file the program ships: it must read cleanly and answer every request
// the program sends, and the build must have put it beside the program.
#include <gtest/gtest.h>
#include <QFile>

#include "help/help_file_locator.h"
#include "help/help_file_reader.h"

namespace kronvel {
namespace {

// Loads the help source named at build time and puts it through the program's own reader, so the
// tests look up topics in the parsed document as a running program would. A file that can't be
// read is reported as a non-fatal failure and an empty document comes back, so each caller has to
// check before it indexes. The last test leaves the parser out and compares the raw bytes of two
// files.
HelpDocument ReadShipped() {
  auto read = ReadHelpFile(QStringLiteral(KRONVEL_SOURCE_HELP_FILE));
  if (auto* message = std::get_if<QString>(&read)) {
    ADD_FAILURE() << message->toStdString();
    return {};
  }
  return std::get<HelpDocument>(std::move(read));
}

TEST(ShippedHelpFile, HasEveryTopicTheProgramAsksForByItsExactName) {
  const HelpDocument doc = ReadShipped();
  const char* requested[] = {"Main",           "Year2000",    "ReadBios",    "changedosdate",
                             "CMOSReadings",   "MachineMenu", "PowerOffFor", "BiosSetup",
                             "MachineProfile", "SetToToday",  "CmosBytes"};
  for (const char* id : requested) {
    const std::optional<size_t> topic = doc.IndexOf(QString::fromUtf8(id));
    ASSERT_TRUE(topic) << id;
    // Finding the topic is not enough: the stored id must have the same spelling, letter case
    // included.
    EXPECT_EQ(doc.topics[*topic].id, QString::fromUtf8(id));
    EXPECT_GE(doc.topics[*topic].paragraphs.size(), 2u) << id << " needs real help text";
  }
}

TEST(ShippedHelpFile, HasTheTopicOfThePowerManagerWarningAsContextOne) {
  const HelpDocument doc = ReadShipped();
  const std::optional<size_t> topic = doc.IndexOfContext(1);
  ASSERT_TRUE(topic);
  EXPECT_GE(doc.topics[*topic].paragraphs.size(), 2u);
}

TEST(ShippedHelpFile, OpensAtUsingKronvel) {
  const HelpDocument doc = ReadShipped();
  // Needed before the next line, as contents is used as an index and an unreadable file gives no
  // topics.
  ASSERT_FALSE(doc.topics.empty());
  EXPECT_EQ(doc.topics[doc.contents].id, u"Main");
}

TEST(ShippedHelpFile, IsCopiedBesideTheProgramByTheBuild) {
  const std::optional<QString> found =
      FindHelpFile(QStringLiteral("kronvel2.HLP"), {QStringLiteral(KRONVEL_PROGRAM_DIR)});
  ASSERT_TRUE(found);
  QFile copy(*found);
  QFile source(QStringLiteral(KRONVEL_SOURCE_HELP_FILE));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), source.readAll());
}

}  // namespace
}  // namespace kronvel
