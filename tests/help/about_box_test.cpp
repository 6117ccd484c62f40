// SPDX-License-Identifier: MIT
#include "ui/about_box.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "ui/classic_screen.h"

namespace kronvel {
namespace {

// Expected result of CentredOnClassicScreen for a window of this outer size, frame included.
struct Placement {
  QSize outer;
  QPoint classic;  // where creation puts the box, whatever the screen
};

// Half of what the box leaves free on each axis: 241 high gives (480 - 241) / 2 = 119. A box
// larger than the screen gets a negative place, so 700 by 500 goes to -30, -10; nothing is clamped
// here, unlike on the real display.
TEST(AboutBoxPlacement, AtCreationCentresOnA640By480Screen) {
  const Placement cases[] = {
      {{304, 240}, {168, 120}}, {{304, 241}, {168, 119}},  // the half pixel is dropped
      {{305, 240}, {167, 120}}, {{641, 481}, {0, 0}},      // -1 / 2 truncates toward zero
      {{700, 500}, {-30, -10}},
  };
  for (const Placement& c : cases) EXPECT_EQ(CentredOnClassicScreen(c.outer), c.classic);
}

// The display is a rectangle rather than a size, because its origin counts too.
struct DisplayPlacement {
  QSize outer;
  QRect display;
  QPoint place;
};

// The display's own origin is added to the centred offset: on the one starting at x 1024, 1024 +
// (1280 - 304) / 2 = 1512. On the 200 by 100 display the offset would be -52, -70, and the result
// is held at 0, 0.
TEST(AboutBoxPlacement, AtFirstShowingCentresOnTheRealDisplay) {
  const DisplayPlacement cases[] = {
      {{304, 240}, {0, 0, 640, 480}, {168, 120}},  // the same place as at creation
      {{304, 240}, {0, 0, 1024, 768}, {360, 264}},      {{304, 241}, {0, 0, 1023, 767}, {359, 263}},
      {{304, 240}, {0, 0, 200, 100}, {0, 0}},  // never off the top or left edge
      {{304, 240}, {1024, 0, 1280, 1024}, {1512, 392}},
  };
  for (const DisplayPlacement& c : cases) {
    // The widths in the table all differ, so the printed width tells which case failed.
    EXPECT_EQ(CentredOnDisplay(c.outer, c.display), c.place) << c.display.width();
  }
}

// Each test gets a box of its own that has never been shown, which the tests of the first showing
// depend on. The box is a member, so nothing else may delete it.
class AboutBoxTest : public ::testing::Test {
 protected:
  void TearDown() override { box_.hide(); }

  TAboutBox box_;
};

TEST_F(AboutBoxTest, HasItsCaptionFrameAndControls) {
  EXPECT_EQ(box_.windowTitle(), u"About");
  // The size without the window frame; the placement functions take the frame's size instead.
  EXPECT_EQ(box_.size(), QSize(298, 213));
  EXPECT_EQ(box_.minimumSize(), box_.maximumSize()) << "a dialog frame is not resizable";
  const Qt::WindowFlags flags = box_.windowFlags();
  // The type shares its bits with the hints, so it is masked out before it is compared.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

  ASSERT_NE(box_.Panel1, nullptr);
  EXPECT_EQ(box_.Panel1->geometry(), QRect(8, 8, 281, 161));
  EXPECT_EQ(box_.Panel1->frameShape(), QFrame::Box);
  EXPECT_EQ(box_.Panel1->frameShadow(), QFrame::Sunken);
}

// The label is a pointer to member, so the table names a field and the loop applies it to the
// fixture's box.
struct LabelCase {
  QLabel* TAboutBox::*label;
  const char* text;
  QPoint place;
  int pixels;
};

TEST_F(AboutBoxTest, ShowsTheProductNameAndVersionOnThePanel) {
  box_.ShowInFront();  // the labels are sized to their texts when the box is first shown
  const LabelCase cases[] = {{&TAboutBox::ProductName, "Kronvel", {16, 16}, 19},
                             {&TAboutBox::Version, "Version 2.0", {152, 24}, 11}};
  for (const LabelCase& c : cases) {
    const QLabel* label = box_.*c.label;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
    // The places are relative to the panel, so the parent matters: 16, 16 here is 24, 24 in the
    // box.
    EXPECT_EQ(label->parentWidget(), box_.Panel1);
    EXPECT_EQ(label->pos(), c.place);
    EXPECT_EQ(label->font().pixelSize(), c.pixels);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_GE(label->width(), label->sizeHint().width()) << "sized to its text";
  }
}

// The licence line says what LICENSE says, in the panel's free room: inside
// its frame and clear of the name and the version, whose places stay as laid out.
TEST_F(AboutBoxTest, ShowsTheLicenceOfTheLicenseFileBelowTheName) {
  QFile license(QStringLiteral(KRONVEL_LICENSE_FILE));
  ASSERT_TRUE(license.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString text = QString::fromUtf8(license.readAll());
  const QRegularExpressionMatch holder =
      QRegularExpression(QStringLiteral("^Copyright \\(c\\) (\\d{4} .+)$"),
                         QRegularExpression::MultilineOption)
          .match(text);
  ASSERT_TRUE(holder.hasMatch());
  ASSERT_TRUE(text.startsWith(u"MIT License"));

  box_.ShowInFront();
  const QLabel* licence = box_.Licence;
  ASSERT_NE(licence, nullptr);
  EXPECT_EQ(licence->text().toStdString(),
            QStringLiteral("© %1 · MIT licence").arg(holder.captured(1)).toStdString());
  EXPECT_EQ(licence->parentWidget(), box_.Panel1);
  // Both rectangles are in the panel's coordinates, as the label is its child; contentsRect leaves
  // out the frame.
  EXPECT_TRUE(box_.Panel1->contentsRect().contains(licence->geometry()));
  // The label's own text has to fit its width, or the line would be cut off.
  EXPECT_GE(licence->contentsRect().width(),
            licence->fontMetrics().horizontalAdvance(licence->text()));
  EXPECT_GE(licence->height(), licence->fontMetrics().height());
  for (const QLabel* label : {box_.ProductName, box_.Version}) {
    EXPECT_FALSE(licence->geometry().intersects(label->geometry())) << label->text().toStdString();
  }
  EXPECT_EQ(licence->font().pixelSize(), 11);
  EXPECT_EQ(licence->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(AboutBoxTest, OkIsTheDefaultButtonWithTheStandardPicture) {
  ASSERT_NE(box_.OKButton, nullptr);
  EXPECT_EQ(box_.OKButton->text(), u"OK");
  EXPECT_EQ(box_.OKButton->geometry(), QRect(111, 178, 77, 27));
  EXPECT_EQ(box_.OKButton->parentWidget(), &box_);
  EXPECT_TRUE(box_.OKButton->isDefault());
  EXPECT_FALSE(box_.OKButton->icon().isNull());
  EXPECT_EQ(box_.OKButton->font().pixelSize(), 11);
  EXPECT_TRUE(box_.OKButton->font().bold());
}

// The picture is fetched from the style only when first drawn; what is drawn
// then is the style's own, at every size and state the button asks for.
TEST_F(AboutBoxTest, OkPictureIsTheStylesStandardOneWhenDrawn) {
  // Two QIcon objects cannot be compared directly, so the test compares the pixels they draw.
  const QIcon standard = box_.style()->standardIcon(QStyle::SP_DialogOkButton);
  const QIcon shown = box_.OKButton->icon();
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
    for (const int size : {16, 32}) {
      const QImage picture = shown.pixmap(QSize(size, size), 1.0, mode).toImage();
      // Two null images are equal, so without this check a missing picture would pass the
      // comparison below.
      EXPECT_FALSE(picture.isNull()) << size;
      EXPECT_EQ(picture, standard.pixmap(QSize(size, size), 1.0, mode).toImage()) << size;
    }
  }
  EXPECT_EQ(shown.availableSizes(), standard.availableSizes());
}

TEST_F(AboutBoxTest, IsCreatedHiddenWhereA640By480ScreenCentresIt) {
  EXPECT_FALSE(box_.isVisible());
  // For a window, pos is the corner of the frame, so the frame's size is what has to be centred.
  EXPECT_EQ(box_.pos(), CentredOnClassicScreen(box_.frameGeometry().size()));
}

TEST_F(AboutBoxTest, FirstShowingCentresItOnTheRealScreen) {
  box_.ShowInFront();
  ASSERT_NE(box_.screen(), nullptr);
  EXPECT_EQ(box_.pos(), CentredOnDisplay(box_.frameGeometry().size(), box_.screen()->geometry()));
}

TEST_F(AboutBoxTest, ShowsWithoutBeingModalAndWithOkFocused) {
  box_.ShowInFront();
  EXPECT_TRUE(box_.isVisible());
  EXPECT_FALSE(box_.isModal());
  EXPECT_EQ(box_.windowModality(), Qt::NonModal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The box's own focus widget is asked for, which does not need the window to be active.
  EXPECT_EQ(box_.focusWidget(), box_.OKButton);
}

TEST_F(AboutBoxTest, ShowingTwiceKeepsOneBoxInItsPlace) {
  box_.ShowInFront();
  const QPoint place = box_.pos();
  box_.ShowInFront();
  EXPECT_TRUE(box_.isVisible());
  EXPECT_EQ(box_.pos(), place);
  int boxes = 0;
  // Counts hidden boxes too; the fixture's own is the one expected.
  for (QWidget* widget : QApplication::topLevelWidgets())
    boxes += qobject_cast<TAboutBox*>(widget) != nullptr;
  EXPECT_EQ(boxes, 1);
}

using Dismissal = void (*)(TAboutBox&);

// WithParamInterface adds the parameter without a second Test base, so the fixture's box can be
// reused.
class AboutBoxDismissal : public AboutBoxTest, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(AboutBoxDismissal, HidesTheBoxAndTheNextShowingKeepsItsPlace) {
  box_.ShowInFront();
  box_.move(50, 60);  // the user drags it away
  // Read back after the move, so the test compares with where the box really went, not with 50,
  // 60.
  const QPoint moved = box_.pos();
  GetParam()(box_);
  EXPECT_FALSE(box_.isVisible());
  box_.ShowInFront();
  EXPECT_TRUE(box_.isVisible());
  EXPECT_EQ(box_.pos(), moved) << "only the first showing centres the box";
}

// The lambdas capture nothing, so each converts to the plain function pointer Dismissal.
INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxDismissal,
    ::testing::Values([](TAboutBox& box) { box.OKButton->click(); },
                      [](TAboutBox& box) {
                        // The key goes to the box, not to the button, so it has to find its own
                        // way to OK.
                        QTest::keyClick(&box, Qt::Key_Return);
                      },  // Enter presses OK
                      [](TAboutBox& box) { QTest::keyClick(&box, Qt::Key_Enter); },
                      [](TAboutBox& box) { box.close(); }));  // through its window menu

TEST_F(AboutBoxTest, OkHidesWithoutDestroying) {
  QSignalSpy destroyed(&box_, &QObject::destroyed);
  box_.ShowInFront();
  box_.OKButton->click();
  // No event loop runs here, so a deletion asked for by deleteLater would still be waiting; this
  // carries it out, and the spy would see it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(destroyed.count(), 0);
  EXPECT_FALSE(box_.testAttribute(Qt::WA_DeleteOnClose));
}

// ShowInFront has to return with the box still open. The third tick ends the loop; if the time
// bound ends it instead, the count is below 3 and the test fails.
TEST_F(AboutBoxTest, TimerTicksGoOnWhileItIsShown) {
  box_.ShowInFront();
  QTimer ticks;
  int count = 0;
  QEventLoop loop;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (++count == 3) loop.quit();
  });
  ticks.start(1);
  // A generous bound only so that a blocked loop fails instead of hanging.
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(box_.isVisible());
}

// Qt ends the program when the last window with this attribute closes, so an open box without it
// does not hold the program up.
TEST_F(AboutBoxTest, NeverKeepsTheProgramRunning) {
  EXPECT_FALSE(box_.testAttribute(Qt::WA_QuitOnClose));
}

}  // namespace
}  // namespace kronvel
