// SPDX-License-Identifier: MIT
#include "help/viewer_help_engine.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

#include "help/help_commands.h"
#include "help/help_viewer.h"
#include "help_test_files.h"

namespace kronvel {
namespace {

// Sends contents, macro and context requests to a real viewer engine that searches a temporary
// directory holding two sample help files. Each test then looks at the result code, at the viewer
// window and its current topic, and at the messages, which a callback collects in a list instead
// of showing them. Parameterized tests feed in damaged files and refused requests, and later tests
// run requests while a modal dialog is open, where the viewer's parent changes for a time. The
// last test needs no engine and checks the message box itself.
struct Message {
  QWidget* parent;
  QString text;
};

class ViewerHelpEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // directory.
    ASSERT_TRUE(dir_.isValid());
    WriteFile(dir_, QStringLiteral("kronvel2.HLP"), kSampleHelpFile);
    WriteFile(dir_, QStringLiteral("second.hlp"), kSecondHelpFile);
  }

  int Contents(const QString& file = QStringLiteral("kronvel2.HLP")) {
    return engine_.Help(&owner_, file, kHelpContents, 0);
  }
  int Macro(const char* text, const QString& file = QStringLiteral("kronvel2.HLP")) {
    // The macro travels as the address of its text in the integer data argument, so the text must
    // stay alive until Help returns.
    return engine_.Help(&owner_, file, kHelpCommand, reinterpret_cast<uintptr_t>(text));
  }
  int Context(uintptr_t number) {
    return engine_.Help(&owner_, QStringLiteral("kronvel2.HLP"), kHelpContext, number);
  }

  QString CurrentTopicId() const {
    const HelpViewer* viewer = engine_.Viewer();
    // With no viewer or no topic the id is empty, so a comparison with a named topic fails instead
    // of reading through null.
    if (!viewer || !viewer->CurrentTopic()) return {};
    return viewer->Document().topics[*viewer->CurrentTopic()].id;
  }

  // A result, so that the caller can stop before it looks at the message.
  ::testing::AssertionResult OneMessageSaying(const char* part) const {
    // Exactly one message is required, so a test that makes several requests has to clear the list
    // between them.
    if (messages_.size() != 1) {
      return ::testing::AssertionFailure() << messages_.size() << " messages, not one";
    }
    if (!messages_[0].text.contains(QString::fromUtf8(part))) {
      return ::testing::AssertionFailure() << "the message \"" << messages_[0].text.toStdString()
                                           << "\" does not say \"" << part << "\"";
    }
    return ::testing::AssertionSuccess();
  }

  QTemporaryDir dir_;
  QWidget owner_;
  std::vector<Message> messages_;
  // Declared last so that it is destroyed first, while the owner window and the message list its
  // callback writes to still exist.
  ViewerHelpEngine engine_{{dir_.path()}, [this](QWidget* parent, const QString& text) {
                             messages_.push_back({parent, text});
                           }};
};

TEST_F(ViewerHelpEngineTest, ContentsOpensTheViewerAtTheContentsTopic) {
  EXPECT_EQ(Contents(), kHelpDone);
  ASSERT_NE(engine_.Viewer(), nullptr);
  EXPECT_TRUE(engine_.Viewer()->isVisible());
  EXPECT_EQ(CurrentTopicId(), u"Main");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerHelpEngineTest, TheViewerIsAWindowOfItsOwnOwnedByTheRequester) {
  Contents();
  ASSERT_NE(engine_.Viewer(), nullptr);
  // A parent alone would make the viewer a pane inside the owner; it must also carry a window
  // flag, which isWindow() checks below.
  EXPECT_EQ(engine_.Viewer()->parentWidget(), &owner_);
  EXPECT_TRUE(engine_.Viewer()->isWindow());
  EXPECT_FALSE(engine_.Viewer()->isModal());
  // With this attribute off, a help window left open does not keep the program running once its
  // other windows are closed.
  EXPECT_FALSE(engine_.Viewer()->testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(ViewerHelpEngineTest, JumpMacroShowsTheNamedTopicOfTheOpenFile) {
  Contents();
  // The macro says year2000 and the topic is stored as Year2000: topics are found whatever the
  // letter case, and the stored spelling is reported.
  EXPECT_EQ(Macro(R"(JumpID("","year2000"))"), kHelpDone);
  EXPECT_EQ(CurrentTopicId(), u"Year2000");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerHelpEngineTest, ContextShowsTheTopicWithThatNumber) {
  // No contents request comes first, so a context request must open the file and show the window
  // by itself.
  EXPECT_EQ(Context(1), kHelpDone);
  EXPECT_EQ(CurrentTopicId(), u"Other");
  EXPECT_TRUE(engine_.Viewer()->isVisible());
}

TEST_F(ViewerHelpEngineTest, LaterRequestsJumpWithinTheFileAlreadyOpen) {
  Contents();
  HelpViewer* viewer = engine_.Viewer();
  // Were the file read again, this would make every later request fail.
  WriteFile(dir_, QStringLiteral("kronvel2.HLP"), "damaged");
  // The name differs from the open one only in letter case and must still count as the same file,
  // or the damaged copy would be read.
  EXPECT_EQ(Contents(QStringLiteral("KRONVEL2.hlp")), kHelpDone);
  EXPECT_EQ(Macro(R"(JumpID("","Year2000"))"), kHelpDone);
  EXPECT_EQ(Context(1), kHelpDone);
  EXPECT_EQ(engine_.Viewer(), viewer) << "one viewer answers every request";
  EXPECT_EQ(CurrentTopicId(), u"Other");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ViewerHelpEngineTest, AClosedViewerComesBackOnTheNextRequest) {
  Contents();
  engine_.Viewer()->close();
  // A jump with no new contents request must be enough to bring the closed window back.
  EXPECT_EQ(Macro(R"(JumpID("","Year2000"))"), kHelpDone);
  EXPECT_TRUE(engine_.Viewer()->isVisible());
}

TEST_F(ViewerHelpEngineTest, JumpMacroNamingAnotherFileOpensThatFile) {
  Contents();
  // The file named inside the macro wins over kronvel2.HLP, which is passed as the help file. It
  // is found on disk as second.hlp, yet the viewer keeps the spelling of the request.
  EXPECT_EQ(Macro(R"(JumpID("SECOND.HLP","far"))"), kHelpDone);
  EXPECT_EQ(engine_.Viewer()->FileName(), u"SECOND.HLP");
  EXPECT_EQ(CurrentTopicId(), u"Far");
}

TEST_F(ViewerHelpEngineTest, MissingFileFailsWithTheEnginesMessage) {
  EXPECT_EQ(Contents(QStringLiteral("absent.hlp")), kHelpFailed);
  ASSERT_TRUE(OneMessageSaying("Cannot find the help file absent.hlp"));
  EXPECT_TRUE(messages_[0].text.contains(dir_.path())) << "says where it looked";
  EXPECT_EQ(messages_[0].parent, &owner_);
  // Either state will do: no viewer made yet, or one that stays hidden.
  EXPECT_TRUE(!engine_.Viewer() || !engine_.Viewer()->isVisible());
}

TEST_F(ViewerHelpEngineTest, HelpFileGivenWithADirectoryIsRefused) {
  // The first path leads to a file that exists, so its refusal can only come from the directory in
  // the name, not from a failed search.
  const QString paths[] = {dir_.filePath(QStringLiteral("kronvel2.HLP")),
                           QStringLiteral("../kronvel2.HLP")};
  for (const QString& path : paths) {
    messages_.clear();
    EXPECT_EQ(Contents(path), kHelpFailed) << path.toStdString();
    EXPECT_TRUE(OneMessageSaying("without a directory")) << path.toStdString();
  }
}

// A file that opens and cannot be read, for every user, root too: the
// process's own memory read from address 0, which is never mapped. (A mode
// that forbids reading stops every user but root; a directory in the file's
// place is no file and is not found at all.)
TEST_F(ViewerHelpEngineTest, UnreadableFileFails) {
  const QString path = dir_.filePath(QStringLiteral("kronvel2.HLP"));
  // QFile::link does not replace an existing file, so the good help file has to go first.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
  EXPECT_EQ(Contents(), kHelpFailed);
  EXPECT_TRUE(OneMessageSaying("cannot be read"));
}

struct DamagedFile {
  const char* name;
  // A byte array and not a C string, because the contents may hold zero bytes.
  QByteArray bytes;
  const char* why;
};

class ViewerHelpEngineDamagedFile : public ViewerHelpEngineTest,
                                    public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(ViewerHelpEngineDamagedFile, FailsEveryRequestWithTheReason) {
  // Overwrites the good file from SetUp before the engine has read anything.
  WriteFile(dir_, QStringLiteral("kronvel2.HLP"), GetParam().bytes);
  EXPECT_EQ(Contents(), kHelpFailed);
  EXPECT_EQ(Context(1), kHelpFailed);
  EXPECT_EQ(Macro(R"(JumpID("","Main"))"), kHelpFailed);
  // One message for each of the three requests: a failed read must not leave behind a document
  // that a later request could use.
  ASSERT_EQ(messages_.size(), 3u);
  for (const Message& message : messages_) {
    EXPECT_TRUE(message.text.contains(QString::fromUtf8(GetParam().why)))
        << message.text.toStdString();
  }
  EXPECT_TRUE(!engine_.Viewer() || !engine_.Viewer()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerHelpEngineDamagedFile,
    ::testing::Values(
        DamagedFile{"NotAHelpFile", "Hello, world\n", "not a help file"},
        DamagedFile{"Binary",
                    QByteArray("\x7f"
                               "ELF\x02\x01\x00\x00",
                               8),
                    "control character"},
        DamagedFile{"NotUtf8", "@helpfile 1\n@topic A\n\xff\xfe\n", "not UTF-8"},
        DamagedFile{"Empty", "", "not a help file"},
        DamagedFile{"BadLine", "@helpfile 1\n@topic A\n@context x\n", "damaged at line 3"},
        DamagedFile{"TooLarge", QByteArray("@helpfile 1\n@topic A\n") + QByteArray(5 << 20, 'x'),
                    "too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// The name becomes part of the test's name, so it must be unique in the list and made of letters,
// digits or underscores.
struct RefusedRequest {
  const char* name;
  uint32_t command;
  const char* macro;  // null: the data is 0
  const char* why;
};

class ViewerHelpEngineRefuses : public ViewerHelpEngineTest,
                                public ::testing::WithParamInterface<RefusedRequest> {};

TEST_P(ViewerHelpEngineRefuses, WithAMessageAndLeavesTheTopicOnShow) {
  // Opens the file first, so that there is a topic which the refused request could wrongly
  // replace. Clearing the list then leaves only the refusal's own message to count.
  Contents();
  messages_.clear();
  // A null macro becomes 0, and the command decides what that means: a missing macro for
  // kHelpCommand, context number 0 for kHelpContext.
  const uintptr_t data = reinterpret_cast<uintptr_t>(GetParam().macro);
  EXPECT_EQ(engine_.Help(&owner_, QStringLiteral("kronvel2.HLP"), GetParam().command, data),
            kHelpFailed);
  // Fatal, because messages_[0] is read below.
  ASSERT_TRUE(OneMessageSaying(GetParam().why));
  EXPECT_EQ(CurrentTopicId(), u"Main");
  EXPECT_EQ(messages_[0].parent, engine_.Viewer()) << "the message stands by the help window";
}

// The macros fail at different stages: ExecProgram is well formed but not a jump, Main without
// quotes does not parse, and the last two parse but name a topic or file that is not there. The
// unknown command 0x0002 is reported in hex as 2h.
INSTANTIATE_TEST_SUITE_P(
    Requests, ViewerHelpEngineRefuses,
    ::testing::Values(
        RefusedRequest{"OtherMacro", kHelpCommand, R"(ExecProgram("xterm",0))", "was refused"},
        RefusedRequest{"MalformedMacro", kHelpCommand, R"(JumpID("",Main))", "malformed"},
        RefusedRequest{"MacroWithPath", kHelpCommand, R"(JumpID("/etc/passwd","Main"))",
                       "without any directory"},
        RefusedRequest{"NoMacro", kHelpCommand, nullptr, "carries no macro"},
        RefusedRequest{"MissingTopic", kHelpCommand, R"(JumpID("","Nowhere"))",
                       "has no topic \"Nowhere\""},
        RefusedRequest{"OtherFileMissing", kHelpCommand, R"(JumpID("absent.hlp","Main"))",
                       "Cannot find the help file absent.hlp"},
        RefusedRequest{"MissingContext", kHelpContext, nullptr, "no topic for context number 0"},
        RefusedRequest{"UnknownCommand", 0x0002, nullptr, "does not know the command 2h"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerHelpEngineTest, ContextBeyond32BitsIsNotTakenForAnother) {
  Contents();
  messages_.clear();
  const uint64_t wide = (uint64_t{1} << 32) | 1;  // would be context 1 if cut to 32 bits
  // With 32-bit data the cast below would drop the high bit before the engine saw it, leaving a
  // plain and valid request for context 1.
  if (sizeof(uintptr_t) < sizeof(uint64_t)) GTEST_SKIP() << "data is 32 bits wide";
  EXPECT_EQ(Context(static_cast<uintptr_t>(wide)), kHelpFailed);
  // Context 1 exists and shows Other, so a cut number would succeed and move the viewer away from
  // Main.
  EXPECT_EQ(CurrentTopicId(), u"Main");
}

TEST_F(ViewerHelpEngineTest, ALinkToAnotherFileInTheViewerOpensThatFile) {
  Context(1);
  // Kept from before the click, so the checks below show that the same window changes to the other
  // file.
  HelpViewer* viewer = engine_.Viewer();
  // The topic's links in order: [[Main]], then the jump to second.hlp.
  emit viewer->TopicText()->anchorClicked(QUrl(QStringLiteral("#1")));
  EXPECT_EQ(viewer->FileName(), u"second.hlp");
  EXPECT_EQ(CurrentTopicId(), u"Far");
  EXPECT_TRUE(messages_.empty());
}

// The program's warning is modal and its Help button asks for a topic while it
// waits for an answer: the help must be usable meanwhile and outlive the dialog.
TEST_F(ViewerHelpEngineTest, HelpAskedWhileAModalDialogRunsIsLentToItUntilItCloses) {
  QMessageBox warning(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("?"),
                      QMessageBox::Yes | QMessageBox::No, &owner_);
  // Noted while the dialog is open, because the viewer's parent is different again once exec()
  // returns.
  QWidget* parentWhileOpen = nullptr;
  bool dialogStillOpen = false;
  // exec() blocks, so the request is queued beforehand and runs inside the dialog's own event
  // loop.
  QTimer::singleShot(0, &warning, [&] {
    EXPECT_EQ(Context(1), kHelpDone);
    parentWhileOpen = engine_.Viewer()->parentWidget();
    dialogStillOpen = warning.isVisible() && QApplication::activeModalWidget() == &warning;
    // Ends exec(), which would otherwise wait for an answer that no one gives.
    warning.done(QMessageBox::No);
  });
  warning.exec();

  EXPECT_EQ(parentWhileOpen, &warning) << "a window outside the dialog would be blocked";
  EXPECT_TRUE(dialogStillOpen) << "help leaves the dialog waiting for its answer";
  ASSERT_NE(engine_.Viewer(), nullptr);
  EXPECT_EQ(engine_.Viewer()->parentWidget(), &owner_);
  // In Qt a change of parent hides a widget and can reset its window flags, so the way back to the
  // owner must restore both.
  EXPECT_TRUE(engine_.Viewer()->isVisible());
  EXPECT_TRUE(engine_.Viewer()->isWindow());
  EXPECT_EQ(CurrentTopicId(), u"Other");
}

TEST_F(ViewerHelpEngineTest, ADialogDeletedWhileHoldingTheViewerHandsItBackFirst) {
  // On the heap, so that the test can choose the moment of deletion.
  auto* dialog = new QDialog(&owner_);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  Contents();
  ASSERT_EQ(engine_.Viewer()->parentWidget(), dialog);
  // A QObject deletes its children, so a viewer still parented here would be destroyed with the
  // dialog. It is deleted without being closed first, so the handover cannot depend on a close.
  delete dialog;
  ASSERT_NE(engine_.Viewer(), nullptr);
  EXPECT_EQ(engine_.Viewer()->parentWidget(), &owner_);
  EXPECT_EQ(Macro(R"(JumpID("","Year2000"))"), kHelpDone);
}

TEST_F(ViewerHelpEngineTest, AMessageWhileAModalDialogRunsStandsByTheDialog) {
  QDialog dialog(&owner_);
  dialog.setWindowModality(Qt::ApplicationModal);
  // show() and not exec(): the dialog is modal, yet the test runs on.
  dialog.show();
  EXPECT_EQ(Contents(QStringLiteral("absent.hlp")), kHelpFailed);
  ASSERT_EQ(messages_.size(), 1u);
  // The request names owner_, but the open modal dialog blocks that window, so the message goes to
  // the dialog instead.
  EXPECT_EQ(messages_[0].parent, &dialog);
}

TEST(ShowHelpMessage, IsTheEnginesOwnNonModalBoxShowingPlainText) {
  QWidget owner;
  // Text with tags, because a message box left at its automatic format would take it for markup
  // and drop the tags from view.
  ShowHelpMessage(&owner, QStringLiteral("<b>not markup</b>"));
  // The function returns no box to the test; it is found as a child of the owner it was given.
  QMessageBox* box = owner.findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->windowModality(), Qt::NonModal);
  EXPECT_EQ(box->windowTitle(), u"Help");
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text(), u"<b>not markup</b>");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  box->close();
}

}  // namespace
}  // namespace kronvel
