// SPDX-License-Identifier: MIT
#include "ui/help_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QTextBrowser>

#include "help/help_viewer.h"
#include "help/viewer_help_engine.h"
#include "recording_help_engine.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

using ::testing::ElementsAre;

// OpenHelpTopic and OpenHelpContext are tested at two levels. HelpRequests installs a
// RecordingHelpEngine and compares the calls it received, in order; HelpRequestsOnTheShippedFile
// installs a ViewerHelpEngine and looks at the topic its viewer shows. The engine and the help
// file name are settings shared by the whole program, so SetUp sets both for each test.
// SetHelpEngine is given a pointer to a fixture member, and TearDown must reset it before that
// member is destroyed.
class HelpRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHelpFile(QStringLiteral("kronvel2.HLP"));
    SetHelpEngine(&engine_);
  }
  void TearDown() override { SetHelpEngine(nullptr); }

  RecordingHelpEngine engine_;
};

// Only the parameter interface is added, because HelpRequests already derives from Test and
// TestWithParam would bring in a second Test base.
class HelpTopicRequest : public HelpRequests, public ::testing::WithParamInterface<const char*> {};

TEST_P(HelpTopicRequest, OpensTheContentsThenJumpsToTheTopic) {
  OpenHelpTopic(QString::fromUtf8(GetParam()));
  // The topic travels as the text of a JumpID macro. Its file name is empty, which means the file
  // opened by the first call.
  EXPECT_THAT(engine_.Summary(),
              ElementsAre("0003h kronvel2.HLP 0",
                          "0102h kronvel2.HLP JumpID(\"\",\"" + std::string(GetParam()) + "\")"));
  for (const HelpCall& call : engine_.calls) EXPECT_EQ(call.owner, Form1);
}

// The topics exactly as the program asks for them, case included.
INSTANTIATE_TEST_SUITE_P(Topics, HelpTopicRequest,
                         ::testing::Values("Main", "Year2000", "ReadBios", "changedosdate",
                                           "CMOSReadings"));

TEST_F(HelpRequests, AFailedContentsRequestAsksForNoJump) {
  // The first call fails, so a second line in the summary would mean that the jump was sent all
  // the same.
  engine_.results = {kHelpFailed};
  OpenHelpTopic(QStringLiteral("changedosdate"));
  EXPECT_THAT(engine_.Summary(), ElementsAre("0003h kronvel2.HLP 0"));
}

TEST_F(HelpRequests, AFailedJumpIsNotRetried) {
  // Success for the contents, failure for the jump; a retry would show as a third call.
  engine_.results = {kHelpDone, kHelpFailed};
  OpenHelpTopic(QStringLiteral("Main"));
  EXPECT_EQ(engine_.calls.size(), 2u);
}

TEST_F(HelpRequests, ContextAsksForThatNumberAlone) {
  OpenHelpContext(1);
  EXPECT_THAT(engine_.Summary(), ElementsAre("0001h kronvel2.HLP 1"));
  ASSERT_EQ(engine_.calls.size(), 1u);
  EXPECT_EQ(engine_.calls[0].owner, Form1);
}

TEST_F(HelpRequests, UseTheHelpFileNameTheEntrySet) {
  // Replaces the name given in SetUp, which shows that requests use the name in force when they
  // are made.
  SetHelpFile(QStringLiteral("other.hlp"));
  OpenHelpContext(7);
  OpenHelpTopic(QStringLiteral("Main"));
  EXPECT_THAT(engine_.Summary(), ElementsAre("0001h other.hlp 7", "0003h other.hlp 0",
                                             "0102h other.hlp JumpID(\"\",\"Main\")"));
}

// The whole way, through the program's own engine and the help file the build
// put beside the program: what each request sends, the engine understands.
class HelpRequestsOnTheShippedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHelpFile(QStringLiteral("kronvel2.HLP"));
    SetHelpEngine(&engine_);
  }
  void TearDown() override { SetHelpEngine(nullptr); }

  QString Current() const {
    const HelpViewer* viewer = engine_.Viewer();
    // Before the first request there may be no viewer, or one without a topic. The empty string
    // returned then equals none of the names tested.
    if (!viewer || !viewer->CurrentTopic()) return {};
    return viewer->Document().topics[*viewer->CurrentTopic()].id;
  }

  std::vector<QString> messages_;
  // The callback writes to messages_, which is declared first and so is destroyed after the
  // engine.
  ViewerHelpEngine engine_{{QStringLiteral(KRONVEL_PROGRAM_DIR)},
                           [this](QWidget*, const QString& text) { messages_.push_back(text); }};
};

TEST_F(HelpRequestsOnTheShippedFile, EveryTopicRequestShowsItsTopic) {
  for (const char* topic : {"Main", "Year2000", "ReadBios", "changedosdate", "CMOSReadings"}) {
    // The requests share one engine, so each must replace the topic left by the one before.
    OpenHelpTopic(QString::fromUtf8(topic));
    EXPECT_EQ(Current(), QString::fromUtf8(topic));
  }
  // front() runs only if the expectation fails, when there is at least one message.
  EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
  ASSERT_NE(engine_.Viewer(), nullptr);
  EXPECT_TRUE(engine_.Viewer()->isVisible());
}

TEST_F(HelpRequestsOnTheShippedFile, ContextOneShowsThePowerManagerWarningTopic) {
  OpenHelpContext(1);
  ASSERT_NE(engine_.Viewer(), nullptr);
  EXPECT_TRUE(engine_.Viewer()->TopicText()->toPlainText().contains(
      u"Warning Power.exe activated can change DOS date"));
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace kronvel
