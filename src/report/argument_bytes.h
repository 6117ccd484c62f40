// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

namespace kronvel::report {

// A command-line argument as text that keeps its exact bytes: UTF-8 decoded,
// and each byte that is not part of valid UTF-8 kept as the lone surrogate
// U+DC80 to U+DCFF, which no decoded text holds. A file name is bytes: one
// given with such a byte is written under exactly that name.
QString ArgumentText(std::string_view bytes);

// The bytes the text came from.
std::string ArgumentBytes(QStringView text);

}  // namespace kronvel::report
