// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "help/help_macro.h"

namespace kronvel {

// A run of text in a paragraph; with a jump it is a link.
struct HelpSpan {
  QString text;
  std::optional<HelpJump> jump;
};

struct HelpParagraph {
  bool bullet = false;
  std::vector<HelpSpan> spans;
};

struct HelpTopic {
  QString id;
  std::optional<uint32_t> context;
  QString title;
  std::vector<HelpParagraph> paragraphs;
};

// A parsed help file: its topics in file order and the one a contents request shows.
struct HelpDocument {
  std::vector<HelpTopic> topics;
  size_t contents = 0;

  // Topic identifiers are compared without regard to case.
  std::optional<size_t> IndexOf(QStringView id) const;
  std::optional<size_t> IndexOfContext(uint32_t context) const;
};

// What is wrong with a help file; line 0 means the file as a whole.
struct HelpFileError {
  int line = 0;
  QString message;
};

// Parses the text of a help file (format: docs/help-format.md). Every link to
// a topic of the same file must name a topic that exists.
std::variant<HelpDocument, HelpFileError> ParseHelpFile(QStringView text);

}  // namespace kronvel
