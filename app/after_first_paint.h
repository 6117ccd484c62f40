// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

namespace kronvel {

// Calls `then` once, from the event loop, after the first paint of `window`
// has been flushed to the window system: for work that the start must not
// wait for but that should follow it closely.
void AfterFirstPaint(QWidget& window, std::function<void()> then);

}  // namespace kronvel
