// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <variant>

namespace kronvel {

// A jump to a topic; an empty file means the help file already open.
struct HelpJump {
  QString file;
  QString topic;

  friend bool operator==(const HelpJump&, const HelpJump&) = default;
};

// Why a macro was refused, as a sentence for the user.
struct HelpMacroRefusal {
  QString message;
};

// Parses help macro text. The only macro this engine knows is
// JumpID("file","topic"); anything else is refused, since a help file or a
// macro is outside input and must never make the engine do more than jump.
std::variant<HelpJump, HelpMacroRefusal> ParseHelpMacro(QStringView text);

// True for a file name without any directory part: the only kind of name a
// help file or macro may use to refer to another help file.
bool IsBareFileName(QStringView name);

}  // namespace kronvel
