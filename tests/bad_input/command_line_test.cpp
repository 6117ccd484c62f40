// SPDX-License-Identifier: MIT
// Command lines: only the single upper-case "A" starts minimised with the
// correction on; anything else, however odd, is a normal start.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "faulty_machine.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

// Builds the main form once per row on an emulated PC whose clock stands at a fixed date, then
// checks the global AutoMode, the form's adjust checkbox and its window state. A row's arguments
// go straight to the form, and its name becomes the test's suffix.
struct CommandLine {
  const char* name;
  QStringList arguments;
};

void PrintTo(const CommandLine& line, std::ostream* os) {
  *os << line.name;
}

class OddCommandLine : public ::testing::TestWithParam<CommandLine> {};

TEST_P(OddCommandLine, GivesANormalStart) {
  VirtualTimeSource time;
  EmulatedPc pc(time, testing::At(2020, 1, 2, 3, 4, 5));
  // Declared last, so the form is destroyed before the PC and the time source beneath it.
  testing::Form form(pc, GetParam().arguments);
  EXPECT_FALSE(AutoMode);
  EXPECT_FALSE(form->AdjustCheck->isChecked());
  EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);
}

// Near misses for "A": U+0410 and U+FF21 only look like it, AWithNul has length 2, and
// ManyArguments holds 1000 correct ones, so the count matters too.
INSTANTIATE_TEST_SUITE_P(
    Lines, OddCommandLine,
    ::testing::Values(CommandLine{"Empty", {QString()}}, CommandLine{"Blank", {" "}},
                      CommandLine{"ALeadingBlank", {" A"}}, CommandLine{"ATrailingBlank", {"A "}},
                      CommandLine{"ASlash", {"/A"}}, CommandLine{"ADash", {"-A"}},
                      CommandLine{"CyrillicA", {QString::fromUtf8("\xD0\x90")}},
                      CommandLine{"FullWidthA", {QString::fromUtf8("\xEF\xBC\xA1")}},
                      CommandLine{"AWithNul", {QString(QStringLiteral("A")) + QChar(0)}},
                      CommandLine{"EmptyThenA", {QString(), "A"}},
                      CommandLine{"LongArgument", {QString(100000, u'A')}},
                      CommandLine{"ManyArguments", QStringList(1000, "A")}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel
