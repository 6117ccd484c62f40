// SPDX-License-Identifier: MIT
#include "ui/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/classic_look.h"
#include "ui/classic_screen.h"
#include "ui/standard_picture.h"

namespace kronvel {

TAboutBox* AboutBox = nullptr;

namespace {

constexpr QRect kPanelGeometry(8, 8, 281, 161);
constexpr QPoint kProductNamePlace(16, 16);
constexpr QPoint kVersionPlace(152, 24);
constexpr QRect kLicenceGeometry(16, 136, 249, 16);  // the panel's bottom, clear of its frame
constexpr QRect kOkButtonGeometry(111, 178, 77, 27);
constexpr int kProductNamePixels = 19;
constexpr int kSmallPrintPixels = 11;
constexpr int kPictureMargin = 2;  // from the button's left edge to its picture

QFont DialogFont(int pixels, bool bold = true) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

void PaintBlack(QWidget* widget, QPalette::ColorRole role) {
  QPalette palette = widget->palette();
  palette.setColor(role, Qt::black);
  widget->setPalette(palette);
}

// A button laid out like a classic picture button: the picture a fixed margin
// from the left edge and the caption centred in the room to its right, where a
// plain push button would centre picture and caption together.
class PictureButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    const QIcon picture = option.icon;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);  // bevel, default and focus frames

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QSize pictureSize = iconSize();
    const QPoint pictureAt(rect().left() + kPictureMargin,
                           contents.center().y() - pictureSize.height() / 2 + 1);
    painter.drawPixmap(pictureAt, picture.pixmap(pictureSize, devicePixelRatio(),
                                                 isEnabled() ? QIcon::Normal : QIcon::Disabled));
    QRect captionRoom = contents;
    captionRoom.setLeft(pictureAt.x() + pictureSize.width());
    painter.drawItemText(captionRoom, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                         isEnabled(), caption, QPalette::ButtonText);
  }
};

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setFont(ClassicSystemFont());
  setPalette(ClassicPalette());
  // A dialog frame: the client area has one size and cannot be resized.
  setFixedSize(kClientWidth, kClientHeight);
  setModal(false);
  // Closing the main window ends the program even while the box is shown.
  setAttribute(Qt::WA_QuitOnClose, false);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(kPanelGeometry);
  // A lowered outer bevel around a raised inner one: the etched frame.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(0);

  ProductName = new QLabel(QStringLiteral("Kronvel"), Panel1);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  ProductName->setFont(DialogFont(kProductNamePixels));
  PaintBlack(ProductName, QPalette::WindowText);
  ProductName->move(kProductNamePlace);

  Version = new QLabel(QStringLiteral("Version 2.0"), Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Version->setFont(DialogFont(kSmallPrintPixels));
  PaintBlack(Version, QPalette::WindowText);
  Version->move(kVersionPlace);

  Licence = new QLabel(QStringLiteral("© 2026 Kronvel developers · MIT licence"), Panel1);
  Licence->setObjectName(QStringLiteral("Licence"));
  Licence->setFont(DialogFont(kSmallPrintPixels, false));
  PaintBlack(Licence, QPalette::WindowText);
  Licence->setGeometry(kLicenceGeometry);

  OKButton = new PictureButton(DeferredStandardPicture(QStyle::SP_DialogOkButton, this),
                               QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(kOkButtonGeometry);
  OKButton->setFont(DialogFont(kSmallPrintPixels));
  PaintBlack(OKButton, QPalette::ButtonText);
  OKButton->setDefault(true);  // Enter presses it
  OKButton->setFocus();
  connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

  FormCreate();
}

void TAboutBox::FormCreate() {
  move(CentredOnClassicScreen(frameGeometry().size()));
}

void TAboutBox::OKButtonClick() {
  hide();
}

void TAboutBox::ShowInFront() {
  show();
  raise();
  activateWindow();
}

void TAboutBox::showEvent(QShowEvent* event) {
  if (!labelsSized_) {
    // Sizing a label to its text loads its font; the box is created hidden at
    // start-up and may never be shown, so that waits until it is.
    labelsSized_ = true;
    ProductName->adjustSize();
    Version->adjustSize();
  }
  if (!shownBefore_ && !event->spontaneous()) {
    shownBefore_ = true;
    if (const QScreen* display = screen()) {
      move(CentredOnDisplay(frameGeometry().size(), display->geometry()));
    }
  }
  QDialog::showEvent(event);
}

}  // namespace kronvel
