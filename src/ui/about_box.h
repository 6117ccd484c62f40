// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QFrame;
class QLabel;
class QPushButton;

namespace kronvel {

// The About box: product name, version and licence, shown without being modal. It is
// created hidden, hidden again by OK or by closing it, and lives until the
// program ends.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 298;
  static constexpr int kClientHeight = 213;

  explicit TAboutBox(QWidget* parent = nullptr);

  // Makes the box visible and brings it to the front; the main window, its
  // timer and its menu go on working meanwhile.
  void ShowInFront();

  QFrame* Panel1 = nullptr;
  QPushButton* OKButton = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  // The copyright and licence line, in the panel's free room below the name.
  QLabel* Licence = nullptr;

  // On creation: places the hidden box as if the screen were 640 by 480.
  void FormCreate();
  void OKButtonClick();

 protected:
  // The box is centred on the real screen once, at its first showing; later
  // showings keep the place it had when it was hidden. The labels are sized to
  // their texts before the first showing.
  void showEvent(QShowEvent* event) override;

 private:
  bool shownBefore_ = false;
  bool labelsSized_ = false;
};

// The top left corner that centres a window of this outer size on the display,
// each half truncated toward zero and raised to 0 when the window is larger.
constexpr QPoint CentredOnDisplay(QSize outer, QRect display) {
  const int left = (display.width() - outer.width()) / 2;
  const int top = (display.height() - outer.height()) / 2;
  return display.topLeft() + QPoint(left < 0 ? 0 : left, top < 0 ? 0 : top);
}

extern TAboutBox* AboutBox;

}  // namespace kronvel
