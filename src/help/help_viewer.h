// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "help/help_document.h"

class QListWidget;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace kronvel {

// The help window: a contents list of every topic, the text of the current
// topic with its links, and Back and Contents buttons. It shows text only:
// links jump to topics and nothing in a help file can make it open anything else.
class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  // An owner makes it a window of its own that stays with the owner.
  explicit HelpViewer(QWidget* owner = nullptr);

  // Replaces the open file; the history starts afresh.
  void SetDocument(HelpDocument document, const QString& fileName);
  const HelpDocument& Document() const { return document_; }
  const QString& FileName() const { return fileName_; }

  // Shows a topic of the open file, remembering the current one for Back.
  void ShowTopic(size_t index);
  std::optional<size_t> CurrentTopic() const { return current_; }
  void ShowContents();
  void Back();
  bool CanGoBack() const { return !history_.empty(); }

  // The parts of the window, for the ones that test or drive it.
  QListWidget* ContentsList() const { return contentsList_; }
  QTextBrowser* TopicText() const { return topicText_; }
  QPushButton* BackButton() const { return backButton_; }
  QPushButton* ContentsButton() const { return contentsButton_; }

 signals:
  // A link to a topic of another help file; the engine opens that file.
  void jumpToOtherFile(const kronvel::HelpJump& jump);

 private:
  void Render(size_t index);
  void FollowLink(const QUrl& link);
  void UpdateControls();

  HelpDocument document_;
  QString fileName_;
  std::optional<size_t> current_;
  std::vector<size_t> history_;
  std::vector<HelpJump> links_;  // the links of the topic on show, by their number in the text

  QListWidget* contentsList_;
  QTextBrowser* topicText_;
  QPushButton* backButton_;
  QPushButton* contentsButton_;
};

}  // namespace kronvel
