// SPDX-License-Identifier: MIT
#include "no_display_guard.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kronvel {
namespace {

// Takes over Qt's message handling while a guard object lives. Non-fatal messages are queued, and
// the destructor replays them in order through the earlier handler or, if there was none, Qt's
// default output. A fatal message ends the process at once, leaving the queue unprinted. The
// handler is a static function, so the queue is file-wide.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

std::vector<HeldMessage> held;
QtMessageHandler passOn = nullptr;

}  // namespace

NoDisplayGuard::NoDisplayGuard() : previous_(qInstallMessageHandler(&NoDisplayGuard::Handle)) {
  passOn = previous_;
}

NoDisplayGuard::~NoDisplayGuard() {
  // Done before the replay: a message logged during it would otherwise reach Handle and grow the
  // vector being walked.
  qInstallMessageHandler(previous_);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    if (previous_)
      previous_(message.type, context, message.text);
    else
      qt_message_output(message.type, context, message.text);
  }
  held.clear();
}

QString NoDisplayGuard::Message() {
  const QString display = qEnvironmentVariable("DISPLAY");
  const QString where = display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                                          : QStringLiteral("cannot reach DISPLAY %1").arg(display);
  return QStringLiteral(
             "kronvel2: no display to open the window on (%1); run it on a desktop, or under a "
             "virtual display: xvfb-run kronvel2")
      .arg(where);
}

void NoDisplayGuard::Handle(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (type == QtFatalMsg) {
    // The framework gives up only when no platform could be opened.
    std::fprintf(stderr, "%s\n", Message().toLocal8Bit().constData());
    std::fflush(stderr);
    // Runs no destructors or exit handlers, so the guard replays nothing.
    std::_Exit(kNoDisplayExitCode);
  }
  // A null category is stored as an empty string, as std::string cannot be built from null.
  held.push_back({type, context.category ? context.category : "", message});
}

}  // namespace kronvel
