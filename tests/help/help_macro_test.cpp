// SPDX-License-Identifier: MIT
#include "help/help_macro.h"

#include <gtest/gtest.h>

namespace kronvel {
namespace {

// ParseHelpMacro gets one macro text at a time and must return either a HelpJump with file and
// topic or a HelpMacroRefusal with a message. Two tables drive it: accepted macros with the exact
// jump expected, and refused ones with a part of the message. A further test bounds the length and
// form of that message, and IsBareFileName is tested on its own with names that do and do not
// contain a directory part.
struct AcceptedMacro {
  const char* text;
  const char* file;
  const char* topic;
};

class HelpMacroAccepts : public ::testing::TestWithParam<AcceptedMacro> {};

TEST_P(HelpMacroAccepts, JumpIdWithItsFileAndTopic) {
  const auto parsed = ParseHelpMacro(QString::fromUtf8(GetParam().text));
  // The text after << is evaluated only on failure, when the variant holds the refusal, so this
  // std::get does not throw.
  ASSERT_TRUE(std::holds_alternative<HelpJump>(parsed))
      << std::get<HelpMacroRefusal>(parsed).message.toStdString();
  // The outer parentheses keep the preprocessor from taking the comma between the braces for one
  // between macro arguments.
  EXPECT_EQ(std::get<HelpJump>(parsed),
            (HelpJump{QString::fromUtf8(GetParam().file), QString::fromUtf8(GetParam().topic)}));
}

INSTANTIATE_TEST_SUITE_P(
    Macros, HelpMacroAccepts,
    ::testing::Values(
        AcceptedMacro{R"(JumpID("","changedosdate"))", "", "changedosdate"},
        AcceptedMacro{R"(  JumpID ( "kronvel2.HLP" , "Main" )  )", "kronvel2.HLP", "Main"},
        AcceptedMacro{R"(jumpid("","Main"))", "", "Main"},
        AcceptedMacro{R"(JumpID("","say \"hi\" \\ there"))", "", R"(say "hi" \ there)"}));

struct RefusedMacro {
  const char* text;
  const char* why;  // a part of the message the user must see
};

class HelpMacroRefuses : public ::testing::TestWithParam<RefusedMacro> {};

TEST_P(HelpMacroRefuses, WithAMessageThatSaysWhy) {
  const auto parsed = ParseHelpMacro(QString::fromUtf8(GetParam().text));
  ASSERT_TRUE(std::holds_alternative<HelpMacroRefusal>(parsed)) << GetParam().text;
  EXPECT_TRUE(
      std::get<HelpMacroRefusal>(parsed).message.contains(QString::fromUtf8(GetParam().why)))
      << std::get<HelpMacroRefusal>(parsed).message.toStdString();
}

// ExecProgram stands here twice to check two parts of one message: the macro quoted back, and the
// form that is allowed. The row with \t is an ordinary string because it needs a real tab, which a
// quoted argument may not contain. In the path with C: the doubled backslashes are the macro's own
// escapes, so the name judged has single ones.
INSTANTIATE_TEST_SUITE_P(
    Macros, HelpMacroRefuses,
    ::testing::Values(
        // Any other macro, however harmless its name, is refused and named.
        RefusedMacro{R"(ExecProgram("calc.exe",0))", "ExecProgram(\"calc.exe\",0)\" was refused"},
        RefusedMacro{R"(ExecProgram("calc.exe",0))", "only JumpID(\"file\",\"topic\")"},
        RefusedMacro{R"(JI("","Main"))", "was refused"},
        RefusedMacro{R"(RegisterRoutine("kernel","WinExec","S"))", "was refused"},
        RefusedMacro{"", "empty"}, RefusedMacro{"   ", "empty"},
        RefusedMacro{R"(JumpID("",""))", "names no topic"},
        RefusedMacro{R"(JumpID("","Main");ExecProgram("x",0))", "only one JumpID"},
        RefusedMacro{R"(JumpID("","Main"):JumpID("","Year2000"))", "only one JumpID"},
        RefusedMacro{R"(JumpID("","Main")", "two arguments"},
        RefusedMacro{R"(JumpID("Main"))", "two arguments"},
        RefusedMacro{R"(JumpID("","Main","x"))", "two arguments"},
        RefusedMacro{R"(JumpID "","Main")", "\"(\" expected"},
        RefusedMacro{R"(JumpID(Main,"x"))", "file name must be a quoted text"},
        RefusedMacro{R"(JumpID("","unterminated))", "topic must be a quoted text"},
        RefusedMacro{"JumpID(\"\",\"a\tb\")", "topic must be a quoted text"},
        // Another help file may be named, but never by a path.
        RefusedMacro{R"(JumpID("C:\\WINDOWS\\x.hlp","Main"))", "without any directory"},
        RefusedMacro{R"(JumpID("../x.hlp","Main"))", "without any directory"},
        RefusedMacro{R"(JumpID("/etc/passwd","Main"))", "without any directory"},
        RefusedMacro{R"(JumpID("..","Main"))", "without any directory"}));

TEST(HelpMacroRefusal, ShowsALongMacroShortenedOnOneLine) {
  // The macro has 209 characters, 200 of them x, so a message under 160 cannot hold it whole. The
  // line break inside the quotes must not reach the message either.
  const QString text = QStringLiteral("Exec(\"") + QString(200, u'x') + QStringLiteral("\n\")");
  const auto parsed = ParseHelpMacro(text);
  ASSERT_TRUE(std::holds_alternative<HelpMacroRefusal>(parsed));
  const QString& message = std::get<HelpMacroRefusal>(parsed).message;
  EXPECT_FALSE(message.contains(u'\n'));
  EXPECT_LT(message.size(), 160);
  EXPECT_TRUE(message.contains(u"..."));
}

struct FileName {
  const char* name;
  bool bare;
};

TEST(BareFileName, HasNoDirectoryPart) {
  // A leading dot is allowed, but "." and ".." name directories. Backslash and colon are refused
  // on every platform, also where a file system would take them as ordinary characters.
  const FileName cases[] = {{"kronvel2.HLP", true}, {"other file.hlp", true},
                            {".hidden", true},      {"", false},
                            {".", false},           {"..", false},
                            {"a/b", false},         {"a\\b", false},
                            {"C:x", false},         {"/kronvel2.HLP", false}};
  for (const FileName& c : cases)
    EXPECT_EQ(IsBareFileName(QString::fromUtf8(c.name)), c.bare) << c.name;
}

}  // namespace
}  // namespace kronvel
