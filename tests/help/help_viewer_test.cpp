// SPDX-License-Identifier: MIT
#include "help/help_viewer.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <functional>

#include "help_test_files.h"

namespace kronvel {
namespace {

// A HelpViewer is driven by button clicks, key presses and signals of its list and text, and then
// its current topic, text, anchors and title are read. The fixture loads kSampleHelpFile, whose
// topics are Main (0), Year2000 (1) and Other (2), but shows none, so tests call ShowContents or
// ShowTopic first when they need one. Links of the topic on show carry anchors #0, #1 and so on in
// text order. Parse reports a parse error as a test failure and then yields an empty document.
HelpDocument Parse(const QString& text) {
  auto parsed = ParseHelpFile(text);
  if (auto* error = std::get_if<HelpFileError>(&parsed)) {
    ADD_FAILURE() << error->message.toStdString();
    return {};
  }
  return std::get<HelpDocument>(std::move(parsed));
}

// Every link anchor in the topic on show, in text order.
QStringList Anchors(const QTextBrowser& browser) {
  QStringList anchors;
  for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
    // A fragment is a run of text in one format, so a link formatted alike throughout gives one
    // entry.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isAnchor()) anchors << format.anchorHref();
    }
  }
  return anchors;
}

class HelpViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer_.SetDocument(Parse(QString::fromUtf8(kSampleHelpFile)), QStringLiteral("kronvel2.HLP"));
  }

  QString Current() const {
    return viewer_.CurrentTopic() ? viewer_.Document().topics[*viewer_.CurrentTopic()].id
                                  : QString();
  }
  // Emits the browser's signal directly, so a link can be followed without finding its place on
  // the screen or showing the window.
  void Click(int link) {
    emit viewer_.TopicText()->anchorClicked(QUrl(QStringLiteral("#%1").arg(link)));
  }

  HelpViewer viewer_;
};

TEST_F(HelpViewerTest, ListsEveryTopicByTitleInTheContents) {
  QStringList titles;
  for (int i = 0; i < viewer_.ContentsList()->count(); ++i) {
    titles << viewer_.ContentsList()->item(i)->text();
  }
  // The rows follow the order of topics in the file, so a row number is also a topic index; other
  // tests rely on this.
  EXPECT_EQ(titles, (QStringList{u"Using the sample"_qs, u"Century"_qs, u"The warning"_qs}));
}

TEST_F(HelpViewerTest, ShowsTheTopicTitleTextAndLinks) {
  viewer_.ShowContents();
  EXPECT_EQ(Current(), u"Main");
  const QString text = viewer_.TopicText()->toPlainText();
  EXPECT_TRUE(text.startsWith(u"Using the sample\n")) << text.toStdString();
  // [[Other]] has no text of its own and is shown by the title of its target, "The warning", not
  // by its identifier.
  EXPECT_TRUE(text.contains(u"Start here. See the century or The warning.")) << text.toStdString();
  EXPECT_EQ(Anchors(*viewer_.TopicText()), (QStringList{u"#0"_qs, u"#1"_qs}));
  EXPECT_TRUE(viewer_.windowTitle().contains(u"Using the sample"));
  EXPECT_EQ(viewer_.ContentsList()->currentRow(), 0);
}

TEST_F(HelpViewerTest, IsAnnouncedAsAWindowWithItsTitle) {
  viewer_.ShowContents();
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&viewer_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), viewer_.windowTitle());
  EXPECT_TRUE(window->text(QAccessible::Name).contains(u"Using the sample"));
  // A std::function, because the lambda has to call itself by name to walk down the tree. It stops
  // at the first node that stands for the topic text.
  std::function<bool(QAccessibleInterface*)> holdsTopic = [&](QAccessibleInterface* node) {
    if (node->object() == viewer_.TopicText()) return true;
    for (int i = 0; i < node->childCount(); ++i) {
      // child() may return null, so the pointer is tested before the descent.
      if (QAccessibleInterface* child = node->child(i); child && holdsTopic(child)) return true;
    }
    return false;
  };
  EXPECT_TRUE(holdsTopic(window)) << "its parts are within the window";
}

TEST_F(HelpViewerTest, LinksAndContentsListJumpAndBackRetracesTheWay) {
  viewer_.ShowContents();
  EXPECT_FALSE(viewer_.BackButton()->isEnabled());
  Click(1);  // [[Other]]
  EXPECT_EQ(Current(), u"Other");
  // Emitting the signal does not itself select the row, so the currentRow check below proves that
  // the viewer moves the selection.
  viewer_.ContentsList()->itemClicked(viewer_.ContentsList()->item(1));
  EXPECT_EQ(Current(), u"Year2000");
  EXPECT_EQ(viewer_.ContentsList()->currentRow(), 1);
  EXPECT_TRUE(viewer_.BackButton()->isEnabled());

  // The way was Main, Other, Year2000. The first click gives Other, the second Main, and then
  // nothing is left to go back to.
  viewer_.BackButton()->click();
  EXPECT_EQ(Current(), u"Other");
  viewer_.BackButton()->click();
  EXPECT_EQ(Current(), u"Main");
  EXPECT_FALSE(viewer_.BackButton()->isEnabled());
}

TEST_F(HelpViewerTest, ContentsButtonReturnsToTheContentsTopic) {
  viewer_.ShowTopic(2);
  viewer_.ContentsButton()->click();
  EXPECT_EQ(Current(), u"Main");
}

TEST_F(HelpViewerTest, ALinkToAnotherFileIsHandedOnNotFollowed) {
  std::vector<HelpJump> handedOn;
  QObject::connect(&viewer_, &HelpViewer::jumpToOtherFile,
                   [&](const HelpJump& jump) { handedOn.push_back(jump); });
  viewer_.ShowTopic(2);
  // In Other, link 0 is [[Main]] and link 1 the jump to second.hlp.
  Click(1);
  ASSERT_EQ(handedOn.size(), 1u);
  EXPECT_EQ(handedOn[0], (HelpJump{u"second.hlp"_qs, u"Far"_qs}));
  // The viewer only emits the signal and stays on its topic; opening the other file is left to
  // whoever is connected.
  EXPECT_EQ(Current(), u"Other");
}

TEST_F(HelpViewerTest, IgnoresAnchorsItDidNotMake) {
  viewer_.ShowContents();
  // Main has links 0 and 1, so 9 and -1 are out of range and x is no number. The last two are
  // whole addresses without a link number.
  const QString foreign[] = {u"#9"_qs, u"#-1"_qs, u"#x"_qs, u"file:///etc/passwd"_qs,
                             u"https://example.org/"_qs};
  for (const QString& anchor : foreign) {
    emit viewer_.TopicText()->anchorClicked(QUrl(anchor));
    EXPECT_EQ(Current(), u"Main") << anchor.toStdString();
  }
}

TEST_F(HelpViewerTest, NewDocumentStartsAFreshHistory) {
  viewer_.ShowContents();
  // Moves on to Year2000, so that there is a history to be dropped.
  Click(0);
  viewer_.SetDocument(Parse(QString::fromUtf8(kSecondHelpFile)), QStringLiteral("second.hlp"));
  EXPECT_FALSE(viewer_.CanGoBack());
  // A new document shows no topic until asked. An index kept from the old one could point to the
  // wrong topic or past the end, as the second file has only two.
  EXPECT_FALSE(viewer_.CurrentTopic());
  EXPECT_EQ(viewer_.ContentsList()->count(), 2);
}

TEST_F(HelpViewerTest, EscAndCtrlWCloseIt) {
  const struct {
    const char* name;
    QKeyCombination keys;
  } cases[] = {{.name = "Esc", .keys = Qt::Key_Escape},
               {.name = "Ctrl+W", .keys = Qt::CTRL | Qt::Key_W}};
  viewer_.ShowTopic(0);
  for (const auto& c : cases) {
    // The widget with the focus gets the key first and might use it up, so both keys are tried in
    // the text and in the list.
    for (QWidget* focus : {static_cast<QWidget*>(viewer_.TopicText()),
                           static_cast<QWidget*>(viewer_.ContentsList())}) {
      // The round before closed the window, so it must be shown again.
      viewer_.show();
      viewer_.activateWindow();
      // Keyboard focus takes effect only in an active window, so the test waits for that before
      // setting it.
      ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer_)) << c.name;
      focus->setFocus();
      QTest::keyClick(focus, c.keys.key(), c.keys.keyboardModifiers());
      EXPECT_FALSE(viewer_.isVisible()) << c.name << " in " << focus->metaObject()->className();
    }
  }
}

TEST(HelpViewer, ShowsMarkupInTheFileAsTheCharactersItIs) {
  HelpViewer viewer;
  // Title and text both carry markup, and &amp; must come out as those five characters, not as a
  // single ampersand.
  viewer.SetDocument(
      Parse(QStringLiteral("@helpfile 1\n@topic A\n@title <i>T</i>\n"
                           "<b>bold</b> <a href=\"file:///etc/passwd\">x</a> "
                           "<img src=\"/etc/passwd\"> &amp; <script>run()</script>\n")),
      QStringLiteral("x.hlp"));
  viewer.ShowContents();
  const QString text = viewer.TopicText()->toPlainText();
  EXPECT_TRUE(text.startsWith(u"<i>T</i>\n"));
  EXPECT_TRUE(
      text.contains(u"<b>bold</b> <a href=\"file:///etc/passwd\">x</a> "
                    u"<img src=\"/etc/passwd\"> &amp; <script>run()</script>"))
      << text.toStdString();
  EXPECT_TRUE(Anchors(*viewer.TopicText()).isEmpty());
  // With both settings off, the browser loads nothing by itself on a click and only emits
  // anchorClicked, which leaves the decision to the viewer.
  EXPECT_FALSE(viewer.TopicText()->openLinks());
  EXPECT_FALSE(viewer.TopicText()->openExternalLinks());
}

}  // namespace
}  // namespace kronvel
