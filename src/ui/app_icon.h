// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace kronvel {

// The program's icon, drawn here so that it needs no image plugin: a clock at
// five to midnight on a silver card, as in the installed SVG.
QIcon KronvelIcon();

}  // namespace kronvel
