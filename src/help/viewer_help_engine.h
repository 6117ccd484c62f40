#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "help/help_engine.h"
#include "help/help_file_locator.h"
#include "help/help_macro.h"
#include "help/help_viewer.h"

namespace kronvel {

// Tells the user what went wrong with a help request; parent may be null.
using HelpMessageSink = std::function<void(QWidget* parent, const QString& message)>;

// The engine's own message: a non-modal box captioned "Help", so that a failed
// request never stops the program that asked.
void ShowHelpMessage(QWidget* parent, const QString& message);

// The help engine the program uses: it finds the help file, reads it, and shows
// it in one HelpViewer window owned by the requesting window. Later requests on
// the same file jump within the file already open.
class ViewerHelpEngine final : public HelpEngine {
 public:
  explicit ViewerHelpEngine(QStringList directories = HelpFileDirectories(),
                            HelpMessageSink messages = ShowHelpMessage);
  ~ViewerHelpEngine() override;

  int Help(QWidget* owner, const QString& helpFile, uint32_t command, uintptr_t data) override;

  // The viewer, once a request has opened a file; null before.
  HelpViewer* Viewer() const { return viewer_; }

 private:
  bool Open(QWidget* owner, const QString& helpFile);
  int Jump(QWidget* owner, const QString& helpFile, const HelpJump& jump);
  int Show(size_t topic);
  int Fail(QWidget* owner, const QString& message);

  QStringList directories_;
  HelpMessageSink messages_;
  QPointer<HelpViewer> viewer_;
  QMetaObject::Connection otherFileJumps_;
};

}  // namespace kronvel
