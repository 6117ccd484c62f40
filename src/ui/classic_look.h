#pragma once

#include <QFont>
#include <QPalette>

namespace kronvel {

// The nearest equivalent of the classic bold "System" font, 13 pixels high.
QFont ClassicSystemFont();

// Silver windows and buttons, black text, white fields.
QPalette ClassicPalette();

}  // namespace kronvel
