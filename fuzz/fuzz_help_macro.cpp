// SPDX-License-Identifier: MIT
// Help macros come from help files, outside input: the parser must refuse
// everything but a jump, and a jump it accepts may name no directory.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "help/help_macro.h"

#include "require.h"

using kronvel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kronvel;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto parsed = ParseHelpMacro(text);
  if (const auto* refusal = std::get_if<HelpMacroRefusal>(&parsed)) {
    Require(!refusal->message.isEmpty());
    // The refusal is shown in a message box: one line, whatever the macro held.
    Require(!refusal->message.contains(u'\n') && !refusal->message.contains(u'\r'));
    return 0;
  }
  const HelpJump& jump = std::get<HelpJump>(parsed);
  Require(!jump.topic.isEmpty());
  Require(jump.file.isEmpty() || IsBareFileName(jump.file));
  Require(!jump.file.contains(u'/') && !jump.file.contains(u'\\'));
  return 0;
}
