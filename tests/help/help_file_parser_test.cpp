// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "help/help_document.h"

namespace kronvel {
namespace {

// Help text held in string literals goes through ParseHelpFile, and the HelpDocument or
// HelpFileError that comes back is checked. kGoodFile holds accepted syntax shared by several
// tests, which read it through ParseGood, where an unexpected error becomes a test failure, and
// compare paragraphs through Flatten. Faulty input is a table of BadFile rows run by one
// parameterized test, with the line and a part of the message expected. Lines count from 1, and 0
// marks a fault of the file as a whole.
constexpr const char* kGoodFile = R"(# A comment before the header.
@helpfile 1
@contents Second

@topic First
@title The first
Line one
   continues here.

- bullet one
  continued
- bullet two [[Second]] and [[second|the other]]

\@literal line
\- not a bullet # nor a comment

@topic Second
@context 7
Text with [[!JumpID("other.hlp","X")|elsewhere]] and [[!JumpID("","First")|back]].
)";

// The paragraph as one string, links written as {text->file:topic}.
std::string Flatten(const HelpParagraph& paragraph) {
  // The bullet is a flag of the paragraph and not part of its text, so the mark is added here.
  QString out = paragraph.bullet ? QStringLiteral("* ") : QString();
  for (const HelpSpan& span : paragraph.spans) {
    out += span.jump
               ? QStringLiteral("{%1->%2:%3}").arg(span.text, span.jump->file, span.jump->topic)
               : span.text;
  }
  return out.toStdString();
}

// After a parse error the test goes on with an empty document, so callers that index topics assert
// their number first.
HelpDocument ParseGood(const QString& text) {
  auto parsed = ParseHelpFile(text);
  if (auto* error = std::get_if<HelpFileError>(&parsed)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->message.toStdString();
    return {};
  }
  return std::get<HelpDocument>(std::move(parsed));
}

TEST(HelpFileParser, ReadsTopicsTitlesContextsAndContents) {
  const HelpDocument doc = ParseGood(QString::fromUtf8(kGoodFile));
  ASSERT_EQ(doc.topics.size(), 2u);
  EXPECT_EQ(doc.topics[0].id, u"First");
  EXPECT_EQ(doc.topics[0].title, u"The first");
  EXPECT_FALSE(doc.topics[0].context);
  EXPECT_EQ(doc.topics[1].title, u"Second") << "a topic without @title is titled by its identifier";
  EXPECT_EQ(doc.topics[1].context, 7u);
  // The contents topic is kept as an index into topics. @contents names Second before any topic is
  // defined, so the name can be resolved only once the topics are known.
  EXPECT_EQ(doc.contents, 1u);
}

TEST(HelpFileParser, JoinsLinesIntoParagraphsBulletsAndLinks) {
  const HelpDocument doc = ParseGood(QString::fromUtf8(kGoodFile));
  ASSERT_EQ(doc.topics.size(), 2u);
  const auto& first = doc.topics[0].paragraphs;
  // One plain paragraph, two bullets and the escaped line. A line starting with "- " opens a new
  // paragraph without a blank line before it, while an indented line continues the bullet.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(Flatten(first[0]), "Line one continues here.");
  EXPECT_EQ(Flatten(first[1]), "* bullet one continued");
  // A link without its own text shows the identifier. The target keeps the spelling of the link,
  // here "second", although the topic is called Second; matching ignores case.
  EXPECT_EQ(Flatten(first[2]), "* bullet two {Second->:Second} and {the other->:second}");
  // A backslash at the start of a line takes away the meaning of @ or - and is itself dropped. A #
  // further along the line is plain text.
  EXPECT_EQ(Flatten(first[3]), "@literal line - not a bullet # nor a comment");
  ASSERT_EQ(doc.topics[1].paragraphs.size(), 1u);
  EXPECT_EQ(Flatten(doc.topics[1].paragraphs[0]),
            "Text with {elsewhere->other.hlp:X} and {back->:First}.");
}

TEST(HelpFileParser, ReadsWindowsLineEndingsAlike) {
  QString crlf = QString::fromUtf8(kGoodFile);
  // A carriage return left at the end of a line would show up where lines are joined, or turn the
  // context number into "7" with a stray character behind it.
  crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const HelpDocument doc = ParseGood(crlf);
  ASSERT_EQ(doc.topics.size(), 2u);
  EXPECT_EQ(Flatten(doc.topics[0].paragraphs[0]), "Line one continues here.");
  EXPECT_EQ(doc.topics[1].context, 7u);
}

TEST(HelpFileParser, WithoutContentsTheFirstTopicIsTheContents) {
  // Neither topic has a title, a number or any text, and none of that is a fault.
  const HelpDocument doc = ParseGood(QStringLiteral("@helpfile 1\n@topic A\n@topic B\n"));
  ASSERT_EQ(doc.topics.size(), 2u);
  EXPECT_EQ(doc.contents, 0u);
}

TEST(HelpDocument, FindsTopicsWithoutRegardToCaseAndContextsByNumber) {
  const HelpDocument doc = ParseGood(QString::fromUtf8(kGoodFile));
  EXPECT_EQ(doc.IndexOf(u"first"), 0u);
  EXPECT_EQ(doc.IndexOf(u"SECOND"), 1u);
  EXPECT_FALSE(doc.IndexOf(u"Third"));
  EXPECT_EQ(doc.IndexOfContext(7), 1u);
  // First has no context number, so 1 must find nothing. Taking the number for a position in the
  // list would give Second.
  EXPECT_FALSE(doc.IndexOfContext(1));
}

TEST(HelpFileParser, AcceptsTheWholeRangeOfContextNumbers) {
  // 0 is a number like any other and differs from having none. 4294967295 is the largest value of
  // 32 unsigned bits; one more is refused, as the ContextTooLarge row shows.
  const HelpDocument doc = ParseGood(
      QStringLiteral("@helpfile 1\n@topic A\n@context 0\n@topic B\n@context 4294967295\n"));
  EXPECT_EQ(doc.IndexOfContext(0), 0u);
  EXPECT_EQ(doc.IndexOfContext(4294967295u), 1u);
}

struct BadFile {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  const char* text;
  int line;
  // A part of the message, so the rest of its wording may change without breaking the test.
  const char* why;
};

class HelpFileParserRejects : public ::testing::TestWithParam<BadFile> {};

TEST_P(HelpFileParserRejects, NamingTheLineAndTheFault) {
  const auto parsed = ParseHelpFile(QString::fromUtf8(GetParam().text));
  // Fatal, since std::get below would throw if the text had been accepted.
  ASSERT_TRUE(std::holds_alternative<HelpFileError>(parsed));
  const HelpFileError& error = std::get<HelpFileError>(parsed);
  EXPECT_EQ(error.line, GetParam().line) << error.message.toStdString();
  EXPECT_TRUE(error.message.contains(QString::fromUtf8(GetParam().why)))
      << error.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, HelpFileParserRejects,
    ::testing::Values(
        BadFile{"Empty", "", 0, "not a help file"},
        BadFile{"CommentsOnly", "# nothing\n", 0, "not a help file"},
        BadFile{"PlainText", "Hello\n@helpfile 1\n", 1, "not a help file"},
        BadFile{"OtherDirectiveFirst", "@topic A\n", 1, "not a help file"},
        BadFile{"UnknownVersion", "@helpfile 2\n@topic A\n", 1, "version \"2\""},
        BadFile{"HeaderTwice", "@helpfile 1\n@helpfile 1\n", 2, "twice"},
        BadFile{"NoTopic", "@helpfile 1\n", 0, "defines no topic"},
        BadFile{"TextBeforeFirstTopic", "@helpfile 1\nSome text\n", 2, "before the first @topic"},
        BadFile{"UnknownDirective", "@helpfile 1\n@topic A\n@exec calc\n", 3,
                "unknown directive @exec"},
        BadFile{"DuplicateIdentifier", "@helpfile 1\n@topic Main\n@topic Other\n@topic main\n", 4,
                "duplicate topic identifier \"main\""},
        BadFile{"IdentifierWithBlank", "@helpfile 1\n@topic Two words\n", 2,
                "not a topic identifier"},
        BadFile{"TopicWithoutIdentifier", "@helpfile 1\n@topic\n", 2, "not a topic identifier"},
        BadFile{"ContextNotANumber", "@helpfile 1\n@topic A\n@context one\n", 3,
                "bad context number \"one\""},
        BadFile{"ContextNegative", "@helpfile 1\n@topic A\n@context -1\n", 3, "bad context number"},
        BadFile{"ContextTooLarge", "@helpfile 1\n@topic A\n@context 4294967296\n", 3,
                "bad context number"},
        BadFile{"ContextHex", "@helpfile 1\n@topic A\n@context 0x10\n", 3, "bad context number"},
        BadFile{"ContextFraction", "@helpfile 1\n@topic A\n@context 1.5\n", 3,
                "bad context number"},
        BadFile{"ContextMissing", "@helpfile 1\n@topic A\n@context\n", 3, "bad context number"},
        BadFile{"ContextOutsideTopic", "@helpfile 1\n@context 1\n", 2, "outside a topic"},
        BadFile{"TwoContextsInATopic", "@helpfile 1\n@topic A\n@context 1\n@context 2\n", 4,
                "two @context"},
        BadFile{"ContextOfTwoTopics", "@helpfile 1\n@topic A\n@context 1\n@topic B\n@context 1\n",
                5, "context number 1 is given to two topics"},
        BadFile{"TwoTitles", "@helpfile 1\n@topic A\n@title X\n@title Y\n", 4, "one @title"},
        BadFile{"EmptyTitle", "@helpfile 1\n@topic A\n@title\n", 3, "without a title"},
        BadFile{"ContentsAfterTopic", "@helpfile 1\n@topic A\n@contents A\n", 3,
                "after the first @topic"},
        BadFile{"ContentsOfMissingTopic", "@helpfile 1\n@contents Main\n@topic A\n", 2,
                "missing topic \"Main\""},
        BadFile{"LinkToMissingTopic", "@helpfile 1\n@topic A\nSee [[A]].\n\nSee [[Nowhere]].\n", 5,
                "link to a missing topic \"Nowhere\""},
        BadFile{"JumpToMissingTopic", "@helpfile 1\n@topic A\n[[!JumpID(\"\",\"B\")|b]]\n", 3,
                "missing topic \"B\""},
        BadFile{"LinkNotClosed", "@helpfile 1\n@topic A\nSee [[A\n]]\n", 3, "not closed"},
        BadFile{"LinkToBadIdentifier", "@helpfile 1\n@topic A\nSee [[a b]].\n", 3,
                "not a topic identifier"},
        BadFile{"RefusedMacro", "@helpfile 1\n@topic A\n[[!ExecProgram(\"rm -rf /\",0)|x]]\n", 3,
                "was refused"},
        BadFile{"MacroNamingAPath", "@helpfile 1\n@topic A\n[[!JumpID(\"/etc/passwd\",\"A\")|x]]\n",
                3, "without any directory"},
        BadFile{"MalformedMacro", "@helpfile 1\n@topic A\n[[!JumpID(\"\",A)|x]]\n", 3, "malformed"},
        BadFile{"MacroLinkWithoutText", "@helpfile 1\n@topic A\n[[!JumpID(\"\",\"A\")]]\n", 3,
                "needs its text"},
        BadFile{"ControlCharacter", "@helpfile 1\n@topic A\nbell\a\n", 3, "control character"},
        BadFile{"BinaryByte", "@helpfile 1\n@topic A\nx\n\x01\n", 4, "control character"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kronvel
