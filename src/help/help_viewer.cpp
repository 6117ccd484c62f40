// SPDX-License-Identifier: MIT
#include "help/help_viewer.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>
#include <QUrl>
#include <QVBoxLayout>

#include "help/help_viewer_accessible.h"

namespace kronvel {
namespace {

// Shows a help document as a list of topic titles beside the text of the current topic. The list,
// the Contents button and links within the document all lead to ShowTopic, which puts the topic
// being left on history_ and calls Render. Back calls Render directly, so going back adds nothing
// to the history. Render also fills links_, and the anchors it writes are numbers into that list,
// which FollowLink looks up. SetDocument empties the view and shows no topic itself, so a
// ShowTopic or ShowContents call has to follow.
constexpr QSize kInitialSize(640, 440);
constexpr int kContentsListWidth = 170;
constexpr int kTitleSizeStep = 2;  // two steps above normal text, like a heading
constexpr qreal kParagraphGap = 6.0;

}  // namespace

HelpViewer::HelpViewer(QWidget* owner)
    : QWidget(owner, Qt::Window),
      contentsList_(new QListWidget),
      topicText_(new QTextBrowser),
      backButton_(new QPushButton(tr("&Back"))),
      contentsButton_(new QPushButton(tr("&Contents"))) {
  InstallHelpViewerAccessibility();
  // The program must never stay alive because the help is still open.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(kInitialSize);

  // Links come to FollowLink; the browser itself opens no source, file or URL.
  topicText_->setOpenLinks(false);
  topicText_->setOpenExternalLinks(false);
  topicText_->setAccessibleName(tr("Topic"));
  contentsList_->setAccessibleName(tr("Contents"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contentsButton_);
  buttons->addWidget(backButton_);
  buttons->addStretch();

  auto* splitter = new QSplitter;
  splitter->addWidget(contentsList_);
  splitter->addWidget(topicText_);
  // Only the topic text grows with the window; the list keeps its width.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({kContentsListWidth, kInitialSize.width() - kContentsListWidth});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(splitter, 1);

  // Esc and Ctrl+W close it, as they close a viewer.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(keys, this);
    // Works whichever part of the window has the focus.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }

  connect(backButton_, &QPushButton::clicked, this, &HelpViewer::Back);
  connect(contentsButton_, &QPushButton::clicked, this, &HelpViewer::ShowContents);
  connect(topicText_, &QTextBrowser::anchorClicked, this, &HelpViewer::FollowLink);
  // Row and topic index agree because SetDocument adds the titles in topic order. If one action
  // sends both this signal and itemClicked, the second ShowTopic finds the topic already current
  // and does nothing.
  connect(contentsList_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowTopic(contentsList_->row(item)); });
  connect(contentsList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowTopic(contentsList_->row(item)); });
  UpdateControls();
}

void HelpViewer::SetDocument(HelpDocument document, const QString& fileName) {
  document_ = std::move(document);
  fileName_ = fileName;
  // These indexes refer to the old document. A leftover current_ would also make ShowTopic ignore
  // the same index in the new one.
  history_.clear();
  current_.reset();
  links_.clear();
  topicText_->clear();
  contentsList_->clear();
  for (const HelpTopic& topic : document_.topics) contentsList_->addItem(topic.title);
  UpdateControls();
}

void HelpViewer::ShowTopic(size_t index) {
  if (index >= document_.topics.size() || current_ == index) return;
  // The first topic shown after SetDocument leaves nothing behind, so Back stays disabled.
  if (current_) history_.push_back(*current_);
  Render(index);
}

void HelpViewer::ShowContents() {
  if (!document_.topics.empty()) ShowTopic(document_.contents);
}

void HelpViewer::Back() {
  if (history_.empty()) return;
  const size_t previous = history_.back();
  // Popped before Render, whose UpdateControls reads history_ to set the button. After topics 0, 3
  // and 5 the history is 0, 3; Back shows 3 and leaves 0.
  history_.pop_back();
  Render(previous);
}

void HelpViewer::Render(size_t index) {
  current_ = index;
  const HelpTopic& topic = document_.topics[index];
  // Link numbers start again at 0 for each topic.
  links_.clear();

  // Everything from the file goes in through insertText, so it is shown as the
  // characters it is and never read as markup.
  topicText_->clear();
  QTextCursor cursor(topicText_->document());
  QTextCharFormat plain;
  QTextCharFormat title;
  title.setFontWeight(QFont::Bold);
  title.setProperty(QTextFormat::FontSizeAdjustment, kTitleSizeStep);
  QTextBlockFormat block;
  block.setBottomMargin(kParagraphGap);
  cursor.setBlockFormat(block);
  cursor.insertText(topic.title, title);

  QTextCharFormat link;
  link.setAnchor(true);
  link.setFontUnderline(true);
  link.setForeground(palette().link());
  QTextListFormat bullets;
  bullets.setStyle(QTextListFormat::ListDisc);

  for (const HelpParagraph& paragraph : topic.paragraphs) {
    // Passing both formats keeps the title's bold type and a previous bullet's list out of the new
    // block.
    cursor.insertBlock(block, plain);
    if (paragraph.bullet) cursor.createList(bullets);
    for (const HelpSpan& span : paragraph.spans) {
      if (!span.jump) {
        cursor.insertText(span.text, plain);
        continue;
      }
      // The anchor is only the link's number here; its target stays in links_.
      link.setAnchorHref(QStringLiteral("#%1").arg(links_.size()));
      // Added after its number was taken from the size, so "#0" refers to links_[0].
      links_.push_back(*span.jump);
      cursor.insertText(span.text, link);
    }
  }

  topicText_->moveCursor(QTextCursor::Start);
  setWindowTitle(tr("%1 - %2").arg(topic.title, fileName_));
  UpdateControls();
}

void HelpViewer::FollowLink(const QUrl& link) {
  bool ok = false;
  const size_t number = link.fragment().toULongLong(&ok);
  // Refuses an anchor that is not a number or lies past the current topic's links.
  if (!ok || number >= links_.size()) return;
  // A copy, because ShowTopic leads to Render, which clears links_.
  const HelpJump jump = links_[number];
  // A jump that names the file already open is handled here like one without a file.
  if (!jump.file.isEmpty() && jump.file.compare(fileName_, Qt::CaseInsensitive) != 0) {
    emit jumpToOtherFile(jump);
    return;
  }
  // A topic that does not exist leaves the view as it is.
  if (const std::optional<size_t> index = document_.IndexOf(jump.topic)) ShowTopic(*index);
}

void HelpViewer::UpdateControls() {
  backButton_->setEnabled(!history_.empty());
  contentsButton_->setEnabled(!document_.topics.empty());
  // The row only follows the topic shown, so the list must not announce it as a change of its own.
  const QSignalBlocker quiet(contentsList_);
  // Row -1 selects nothing while no topic is shown.
  contentsList_->setCurrentRow(current_ ? static_cast<int>(*current_) : -1);
}

}  // namespace kronvel
