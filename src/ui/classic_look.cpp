// SPDX-License-Identifier: MIT
#include "ui/classic_look.h"

#include <QColor>
#include <QStringList>

namespace kronvel {
namespace {

constexpr int kSystemFontPixels = 13;
const QColor kSilver(192, 192, 192);
const QColor kGray(128, 128, 128);
const QColor kNavy(0, 0, 128);

}  // namespace

QFont ClassicSystemFont() {
  QFont font;
  // The classic screen font was a narrow proportional face, drawn heavy but
  // with no bold style. At the layout's 13-pixel character height a bold sans
  // is too wide for the captions' 96 dpi boxes ("Power ADV" loses its last
  // letter); the condensed sans at its normal weight fits every caption with
  // a few pixels to spare, and the plain sans, where the condensed face is
  // missing, still fits.
  font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kSystemFontPixels);
  font.setWeight(QFont::Normal);
  return font;
}

QPalette ClassicPalette() {
  QPalette palette(kSilver);
  palette.setColor(QPalette::Window, kSilver);
  palette.setColor(QPalette::Button, kSilver);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Highlight, kNavy);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, kGray);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kGray);
  palette.setColor(QPalette::Disabled, QPalette::Text, kGray);
  return palette;
}

}  // namespace kronvel
