// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace kronvel {

// The automatic start (minimised, with the century correction on) is asked for
// by exactly one argument, the upper-case "A"; anything else is a normal start.
inline bool IsAutomaticStart(const QStringList& arguments) {
  return arguments.size() == 1 && arguments.front() == QLatin1String("A");
}

}  // namespace kronvel
