// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace kronvel {

// The style's standard picture `which` for `owner`, looked up only when it is
// first drawn or measured. The look-up searches the desktop's icon themes
// before it falls back to the style's own pictures, which is a large part of a
// start-up when done for a box that is created hidden and seldom opened.
QIcon DeferredStandardPicture(QStyle::StandardPixmap which, const QWidget* owner);

}  // namespace kronvel
