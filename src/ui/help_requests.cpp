// SPDX-License-Identifier: MIT
#include "ui/help_requests.h"

#include "help/help_commands.h"
#include "help/viewer_help_engine.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

// The macro that shows a topic of the file the contents request has just opened;
// the empty first argument means that file.
constexpr QStringView kJumpToTopicFormat = u"JumpID(\"\",\"%1\")";

QString helpFile;
HelpEngine* replacement = nullptr;

HelpEngine& Engine() {
  if (replacement) return *replacement;
  static ViewerHelpEngine viewerEngine;
  return viewerEngine;
}

}  // namespace

void SetHelpFile(const QString& fileName) {
  helpFile = fileName;
}
QString HelpFile() {
  return helpFile;
}

void SetHelpEngine(HelpEngine* engine) {
  replacement = engine;
}

void OpenHelpTopic(const QString& topic) {
  HelpEngine& engine = Engine();
  if (engine.Help(Form1, helpFile, kHelpContents, 0) == kHelpFailed) return;
  const QByteArray macro = kJumpToTopicFormat.toString().arg(topic).toUtf8();
  engine.Help(Form1, helpFile, kHelpCommand, reinterpret_cast<uintptr_t>(macro.constData()));
}

void OpenHelpContext(uint32_t context) {
  Engine().Help(Form1, helpFile, kHelpContext, context);
}

}  // namespace kronvel
