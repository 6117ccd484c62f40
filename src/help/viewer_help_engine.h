// SPDX-License-Identifier: MIT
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
//
// A modal dialog blocks every window but its own, so help asked for while one
// is open (the Help button of a warning, say) would be shown but unusable. The
// viewer is then lent to that dialog and handed back to the requester as soon
// as the dialog hides.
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
  // Puts the viewer with the window it must belong to now; `closing` is a
  // modal dialog on its way out, which no longer counts.
  void Attach(QWidget* closing = nullptr);

  // Watches the dialog the viewer is lent to, to take it back in time: a
  // dialog deletes its children with itself.
  class LoanWatch final : public QObject {
   public:
    explicit LoanWatch(ViewerHelpEngine& engine) : engine_(engine) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    ViewerHelpEngine& engine_;
  };

  QStringList directories_;
  HelpMessageSink messages_;
  QPointer<HelpViewer> viewer_;
  QPointer<QWidget> owner_;   // the window that asked last
  QPointer<QWidget> lentTo_;  // the modal dialog holding the viewer, if any
  LoanWatch loanWatch_{*this};
  QMetaObject::Connection otherFileJumps_;
};

}  // namespace kronvel
