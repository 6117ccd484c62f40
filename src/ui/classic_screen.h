// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QSize>

namespace kronvel {

// Windows are placed as if the screen were 640 by 480, whatever its real size.
inline constexpr int kClassicScreenWidth = 640;
inline constexpr int kClassicScreenHeight = 480;

// The top left corner that centres a window of this outer size (frame, caption
// and menu included) on the classic screen. The halves truncate toward zero,
// so a window larger than the screen gets a negative corner.
constexpr QPoint CentredOnClassicScreen(QSize outer) {
  return QPoint((kClassicScreenWidth - outer.width()) / 2,
                (kClassicScreenHeight - outer.height()) / 2);
}

}  // namespace kronvel
