// SPDX-License-Identifier: MIT
#include "ui/radio_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/radio_group_accessible.h"

namespace kronvel {

// Turns each change to checked into one sequence, whether a click or setChecked caused it: the
// toggled handler moves the Tab stop first and then calls OnClick. Painting either defers to the
// style or draws a flat circle itself, as ctl3D_ says.
TRadioButton::TRadioButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {
  InstallRadioGroupAccessibility();
  connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
    if (!checked) return;
    TakeTabStop();
    if (OnClick) OnClick();
  });
}

void TRadioButton::TakeTabStop() {
  if (!parentWidget()) return;
  for (TRadioButton* sibling :
       parentWidget()->findChildren<TRadioButton*>(Qt::FindDirectChildrenOnly)) {
    const Qt::FocusPolicy policy = sibling->focusPolicy();
    // Only the Tab bit changes, so focus by click survives: a sibling with Qt::StrongFocus (11) is
    // left with 10.
    sibling->setFocusPolicy(sibling == this ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                            : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

void TRadioButton::SetCtl3D(bool ctl3D) {
  if (ctl3D == ctl3D_) return;
  ctl3D_ = ctl3D;
  update();
}

void TRadioButton::paintEvent(QPaintEvent* event) {
  if (ctl3D_) {
    QRadioButton::paintEvent(event);  // the style's sunken indicator
    return;
  }
  // The flat look: a plain circle with a one-pixel outline, then the caption as
  // the style places it.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Must be read while option.rect still spans the whole button; the next line narrows it to the
  // caption's area.
  const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
  option.rect = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
  painter.drawControl(QStyle::CE_RadioButtonLabel, option);

  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle = QRectF(indicator).adjusted(1.5, 1.5, -1.5, -1.5);
  painter.setPen(QPen(palette().windowText(), 1));
  painter.setBrush(isEnabled() ? palette().base() : palette().window());
  painter.drawEllipse(circle);
  if (isChecked()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().windowText());
    // drawEllipse takes radii here: a 13-pixel indicator gives a circle 10 wide and a dot of
    // radius 2.5, half as wide as the circle.
    const qreal dot = circle.width() / 4;
    painter.drawEllipse(circle.center(), dot, dot);
  }
}

}  // namespace kronvel
