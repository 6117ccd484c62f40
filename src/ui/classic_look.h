// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QPalette>

namespace kronvel {

// The nearest equivalent of the classic "System" font, 13 pixels high, that
// fits every caption of the layout.
QFont ClassicSystemFont();

// Silver windows and buttons, black text, white fields.
QPalette ClassicPalette();

}  // namespace kronvel
