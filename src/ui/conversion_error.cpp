// SPDX-License-Identifier: MIT
#include "ui/conversion_error.h"

namespace kronvel {

// Text that is empty, malformed or outside the range of int leaves ok false and throws.
int StrToInt(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

}  // namespace kronvel
