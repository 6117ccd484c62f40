// SPDX-License-Identifier: MIT
#include "help/viewer_help_engine.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <limits>

#include "help/help_commands.h"
#include "help/help_file_reader.h"
#include "help/help_viewer.h"

namespace kronvel {

// A help request is turned into a topic on show, with kHelpDone returned, or into a message
// through Fail, with kHelpFailed returned. Help decodes the command, Open makes the window and
// file ready, and Show brings the topic to the front. Open must succeed before the viewer is used,
// since it creates the window and loads the file. A link to another file comes back from the
// viewer as a signal and takes the same path as a macro's jump. Attach picks the window that holds
// the viewer, and LoanWatch runs it again when a borrowing dialog goes away.
void ShowHelpMessage(QWidget* parent, const QString& message) {
  auto* box =
      new QMessageBox(QMessageBox::Warning, QObject::tr("Help"), message, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A message left open does not keep the application running once its other windows are closed.
  box->setAttribute(Qt::WA_QuitOnClose, false);
  box->setWindowModality(Qt::NonModal);
  // Whatever the message quotes from a file or macro is shown as it is.
  box->setTextFormat(Qt::PlainText);
  box->show();
}

ViewerHelpEngine::ViewerHelpEngine(QStringList directories, HelpMessageSink messages)
    : directories_(std::move(directories)), messages_(std::move(messages)) {}

ViewerHelpEngine::~ViewerHelpEngine() {
  // The connected lambda holds this engine's address, and a viewer with an owner can outlive the
  // engine.
  QObject::disconnect(otherFileJumps_);
  if (lentTo_) lentTo_->removeEventFilter(&loanWatch_);
  // An owner deletes the viewer with itself. One without an owner is ours, while
  // the application that every widget needs is still there.
  if (viewer_ && !viewer_->parent() && QCoreApplication::instance()) delete viewer_;
}

int ViewerHelpEngine::Help(QWidget* owner, const QString& helpFile, uint32_t command,
                           uintptr_t data) {
  switch (command) {
    case kHelpContents:
      if (!Open(owner, helpFile)) return kHelpFailed;
      return Show(viewer_->Document().contents);

    case kHelpContext: {
      if (!Open(owner, helpFile)) return kHelpFailed;
      // A number wider than 32 bits counts as not found. Cut down, 0x100000005 would become 5 and
      // could show the wrong topic.
      const std::optional<size_t> topic =
          data <= std::numeric_limits<uint32_t>::max()
              ? viewer_->Document().IndexOfContext(static_cast<uint32_t>(data))
              : std::nullopt;
      if (!topic) {
        return Fail(owner, QObject::tr("The help file %1 has no topic for context number %2.")
                               .arg(viewer_->FileName(), QString::number(data)));
      }
      return Show(*topic);
    }

    case kHelpCommand: {
      if (data == 0) return Fail(owner, QObject::tr("The help request carries no macro."));
      // For this command data is the address of a zero-terminated UTF-8 string, hence the test for
      // zero first.
      const auto parsed = ParseHelpMacro(QString::fromUtf8(reinterpret_cast<const char*>(data)));
      if (const auto* refusal = std::get_if<HelpMacroRefusal>(&parsed)) {
        return Fail(owner, refusal->message);
      }
      return Jump(owner, helpFile, std::get<HelpJump>(parsed));
    }

    default:
      return Fail(owner, QObject::tr("The help engine does not know the command %1h.")
                             .arg(QString::number(command, 16).toUpper()));
  }
}

bool ViewerHelpEngine::Open(QWidget* owner, const QString& helpFile) {
  // A null owner, as in a jump from the viewer's own link, leaves the last requester in place.
  if (owner) owner_ = owner;
  if (!viewer_) {
    viewer_ = new HelpViewer(owner);
    // With the viewer as context the connection ends when the viewer is deleted; the next request
    // then builds a new one and connects it again.
    otherFileJumps_ =
        QObject::connect(viewer_, &HelpViewer::jumpToOtherFile, viewer_,
                         [this](const HelpJump& jump) { Jump(nullptr, jump.file, jump); });
  }
  // Done before the early return below, so that a request for the file already open also moves the
  // viewer to a dialog that is now modal.
  Attach();
  // A file already open answers from what was read; no second reading.
  if (!viewer_->Document().topics.empty() &&
      viewer_->FileName().compare(helpFile, Qt::CaseInsensitive) == 0) {
    return true;
  }

  if (!IsBareFileName(helpFile)) {
    Fail(owner, QObject::tr("The help file \"%1\" was refused: it must be given as a bare file "
                            "name, without a directory.")
                    .arg(helpFile));
    return false;
  }
  const std::optional<QString> path = FindHelpFile(helpFile, directories_);
  if (!path) {
    Fail(owner, QObject::tr("Cannot find the help file %1. It was looked for in: %2.")
                    .arg(helpFile, directories_.join(QStringLiteral(", "))));
    return false;
  }
  auto read = ReadHelpFile(*path);
  if (const auto* message = std::get_if<QString>(&read)) {
    Fail(owner, *message);
    return false;
  }
  // Reached only after a complete read, so a failed request leaves the earlier file open. The name
  // is stored as requested, not as the path found, because the comparison above is with requested
  // names.
  viewer_->SetDocument(std::get<HelpDocument>(std::move(read)), helpFile);
  return true;
}

int ViewerHelpEngine::Jump(QWidget* owner, const QString& helpFile, const HelpJump& jump) {
  // A jump that names no file stays within the file of the request.
  const QString& file = jump.file.isEmpty() ? helpFile : jump.file;
  if (!Open(owner, file)) return kHelpFailed;
  const std::optional<size_t> topic = viewer_->Document().IndexOf(jump.topic);
  if (!topic) {
    return Fail(
        owner,
        QObject::tr("The help file %1 has no topic \"%2\".").arg(viewer_->FileName(), jump.topic));
  }
  return Show(*topic);
}

int ViewerHelpEngine::Show(size_t topic) {
  viewer_->ShowTopic(topic);
  viewer_->show();
  viewer_->raise();
  viewer_->activateWindow();
  return kHelpDone;
}

void ViewerHelpEngine::Attach(QWidget* closing) {
  QWidget* modal = QApplication::activeModalWidget();
  // A closing dialog may still be the active modal one. The viewer itself, or a dialog inside it,
  // cannot become its parent without making a cycle.
  if (modal == closing || modal == viewer_ || (modal && viewer_->isAncestorOf(modal))) {
    modal = nullptr;
  }
  QWidget* parent = modal ? modal : owner_.data();
  if (viewer_->parentWidget() == parent) return;

  // The filter moves with the loan; with no modal dialog, lentTo_ becomes null and nothing is
  // watched.
  if (lentTo_) lentTo_->removeEventFilter(&loanWatch_);
  lentTo_ = modal;
  if (modal) modal->installEventFilter(&loanWatch_);
  // A new parent hides a window and may move it; the user keeps both.
  const bool visible = viewer_->isVisible();
  const QRect place = viewer_->geometry();
  // The flags are passed on because setParent without them would turn the window into a child
  // embedded in its parent.
  viewer_->setParent(parent, viewer_->windowFlags());
  if (visible) {
    viewer_->setGeometry(place);
    viewer_->show();
  }
}

bool ViewerHelpEngine::LoanWatch::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Hide || type == QEvent::Close || type == QEvent::Destroy) &&
      watched == engine_.lentTo_ && engine_.viewer_) {
    // The dialog is passed as the closing one so that Attach does not choose it again. Returning
    // false afterwards lets the dialog handle the event itself.
    engine_.Attach(engine_.lentTo_);
  }
  return false;
}

// Returns kHelpFailed so that a caller can report and return in one statement. An empty sink drops
// the message, but the result is the same.
int ViewerHelpEngine::Fail(QWidget* owner, const QString& message) {
  if (owner) owner_ = owner;
  QWidget* parent = viewer_ && viewer_->isVisible() ? viewer_.data() : owner_.data();
  // A message under a modal dialog could not be answered.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && parent != viewer_) {
    parent = modal;
  }
  if (messages_) messages_(parent, message);
  return kHelpFailed;
}

}  // namespace kronvel
