// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <deque>
#include <string>
#include <vector>

#include "help/help_commands.h"
#include "help/help_engine.h"

namespace kronvel {

// One help call as the engine received it. The macro text is copied at the
// call, since the caller's buffer lives only as long as the call.
struct HelpCall {
  QWidget* owner;
  QString file;
  uint32_t command;
  uintptr_t data;
  QString macro;
};

// A help engine that records every call and answers from a script of results
// (kHelpDone once the script is used up).
class RecordingHelpEngine final : public HelpEngine {
 public:
  int Help(QWidget* owner, const QString& helpFile, uint32_t command, uintptr_t data) override {
    HelpCall call{owner, helpFile, command, data, {}};
    if (command == kHelpCommand && data != 0) {
      call.macro = QString::fromUtf8(reinterpret_cast<const char*>(data));
    }
    calls.push_back(call);
    if (results.empty()) return kHelpDone;
    const int result = results.front();
    results.pop_front();
    return result;
  }

  // The calls in one line each: "0003h kronvel2.HLP 0" or "0102h kronvel2.HLP JumpID(...)".
  std::vector<std::string> Summary() const {
    std::vector<std::string> lines;
    for (const HelpCall& call : calls) {
      const QString data = call.command == kHelpCommand ? call.macro : QString::number(call.data);
      lines.push_back(
          QStringLiteral("%1h %2 %3")
              .arg(QString::number(call.command, 16).rightJustified(4, u'0'), call.file, data)
              .toStdString());
    }
    return lines;
  }

  std::vector<HelpCall> calls;
  std::deque<int> results;
};

}  // namespace kronvel
