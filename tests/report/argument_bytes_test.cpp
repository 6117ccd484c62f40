// SPDX-License-Identifier: MIT
// Command-line arguments as text that gives back their exact bytes: valid
// UTF-8 reads as itself, and every other byte comes back unchanged.
#include "report/argument_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kronvel::report {
namespace {

struct ArgumentCase {
  const char* name;
  std::string bytes;
  bool utf8;  // valid UTF-8: the text is the decoded one
};

TEST(ArgumentBytes, GiveBackTheExactBytes) {
  const ArgumentCase cases[] = {
      {.name = "ascii", .bytes = "report.html", .utf8 = true},
      {.name = "two-byte", .bytes = "r\xc3\xa9sum\xc3\xa9", .utf8 = true},
      {.name = "four-byte", .bytes = "\xf0\x9f\x95\x90.txt", .utf8 = true},
      {.name = "a stray byte", .bytes = "r\xff.html", .utf8 = false},
      {.name = "Latin-1", .bytes = "r\xe9sum\xe9", .utf8 = false},
      {.name = "cut short", .bytes = "end\xc3", .utf8 = false},
      {.name = "overlong", .bytes = "\xc0\xaf", .utf8 = false},
      {.name = "a surrogate encoded", .bytes = "\xed\xa0\x80", .utf8 = false},
      {.name = "beyond U+10FFFF", .bytes = "\xf4\x90\x80\x80", .utf8 = false},
      {.name = "bytes like an escape", .bytes = "\xed\xb2\x80", .utf8 = false},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = ArgumentText(c.bytes);
    EXPECT_EQ(ArgumentBytes(text), c.bytes);
    EXPECT_EQ(text == QString::fromUtf8(c.bytes), c.utf8);
  }
}

}  // namespace
}  // namespace kronvel::report
