// SPDX-License-Identifier: MIT
// Help files at the reader's size limit: a file of many topics, contexts and
// links must parse in time linear in its size, since the viewer opens it on the
// one thread that also keeps the clocks running.
#include <gtest/gtest.h>

#include <QString>
#include <variant>

#include "help/help_document.h"

namespace kronvel {
namespace {

// The help reader's limit.
constexpr qsizetype kLargestHelpFile = 4 * 1024 * 1024;

// Topics t0, t1, ... each with a context and links backward and forward, the
// forward one written in another case; filled up to the size limit.
QString ManyTopics(qsizetype size, int& topics) {
  QString text = QStringLiteral("@helpfile 1\n@contents T0\n");
  topics = 0;
  for (;;) {
    const QString topic = QStringLiteral("@topic t%1\n@context %1\n[[t0]] and [[T%2|next]]\n\n")
                              .arg(topics)
                              .arg(topics + 1);
    if (text.size() + topic.size() > size) break;
    text += topic;
    ++topics;
  }
  return text + QStringLiteral("@topic t%1\nlast\n").arg(topics++);
}

TEST(LargeHelpFile, OfManyTopicsParsesWithEveryLinkResolved) {
  int topics = 0;
  const QString text = ManyTopics(kLargestHelpFile - 64, topics);
  const auto parsed = ParseHelpFile(text);
  ASSERT_TRUE(std::holds_alternative<HelpDocument>(parsed))
      << std::get<HelpFileError>(parsed).message.toStdString();
  const HelpDocument& doc = std::get<HelpDocument>(parsed);
  ASSERT_EQ(doc.topics.size(), static_cast<size_t>(topics));
  EXPECT_GT(topics, 50000);
  EXPECT_EQ(doc.contents, 0u);
  EXPECT_EQ(doc.IndexOfContext(static_cast<uint32_t>(topics - 2)), topics - 2);
  // A link without its own text shows its topic's title, found by identifier.
  EXPECT_EQ(doc.topics[7].paragraphs[0].spans[0].text, QStringLiteral("t0"));
}

struct LateFault {
  const char* name;
  const char* tail;     // appended after the many topics
  int linesFromEnd;     // the line the error names, counted back from the last
  const char* message;  // a part of the error message
};

class LargeHelpFileFault : public ::testing::TestWithParam<LateFault> {};

TEST_P(LargeHelpFileFault, AtTheEndIsFoundAndNamed) {
  int topics = 0;
  const QString text =
      ManyTopics(kLargestHelpFile / 2, topics) + QString::fromUtf8(GetParam().tail);
  const auto parsed = ParseHelpFile(text);
  ASSERT_TRUE(std::holds_alternative<HelpFileError>(parsed));
  const HelpFileError& error = std::get<HelpFileError>(parsed);
  EXPECT_EQ(error.line, text.count(u'\n') - GetParam().linesFromEnd);
  EXPECT_TRUE(error.message.contains(QString::fromUtf8(GetParam().message)))
      << error.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LargeHelpFileFault,
    ::testing::Values(LateFault{"DuplicateTopicInOtherCase", "@topic T0\n", 0, "duplicate topic"},
                      LateFault{"DuplicateContext", "@topic extra\n@context 0\n", 0,
                                "given to two topics"},
                      LateFault{"LinkToMissingTopic", "@topic extra\n[[nowhere]]\n", 0,
                                "missing topic \"nowhere\""}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel
