// SPDX-License-Identifier: MIT
#include "ui/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace kronvel {
namespace {

// Drawn on a 64-unit square, the SVG's own co-ordinates.
QPixmap Draw(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, and the corners outside the rounded card are never
  // painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Pen widths scale too: at size 16 the factor is 0.25, so a 4-unit line is 1 pixel wide.
  p.scale(size / 64.0, size / 64.0);

  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
  p.setBrush(QColor(0xC0, 0xC0, 0xC0));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 6, 6);
  p.setPen(QPen(QColor(0x00, 0x00, 0x80), 4));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(32, 32), 24, 24);

  // The four marks run from 21 to 16 units from the centre, inside the face's radius of 24.
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QLineF(32, 11, 32, 16));
  p.drawLine(QLineF(53, 32, 48, 32));
  p.drawLine(QLineF(32, 53, 32, 48));
  p.drawLine(QLineF(11, 32, 16, 32));
  p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QLineF(32, 32, 32, 17));
  p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QLineF(32, 32, 26, 14));
  p.setPen(QPen(QColor(0xC0, 0x00, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QLineF(32, 32, 43, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // Drawn last, so it covers the point where the three hands meet.
  p.drawEllipse(QPointF(32, 32), 2.5, 2.5);
  return pixmap;
}

}  // namespace

QIcon KronvelIcon() {
  QIcon icon;
  // Each size is drawn anew rather than scaled from one bitmap.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(Draw(size));
  return icon;
}

}  // namespace kronvel
