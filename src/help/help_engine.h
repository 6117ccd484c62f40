// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace kronvel {

// The one call through which the program asks for help: the owner window, the
// help file's name, a command (help_commands.h) and its data. Returns
// kHelpFailed (0) when the request could not be carried out; any message about
// the failure is the engine's, never the caller's.
class HelpEngine {
 public:
  virtual ~HelpEngine();

  virtual int Help(QWidget* owner, const QString& helpFile, uint32_t command, uintptr_t data) = 0;
};

}  // namespace kronvel
