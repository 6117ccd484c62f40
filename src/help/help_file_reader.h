// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <variant>

#include "help/help_document.h"

namespace kronvel {

// Reads and parses the help file at `path`. On failure the result is a sentence
// for the user naming the file and what is wrong with it.
std::variant<HelpDocument, QString> ReadHelpFile(const QString& path);

}  // namespace kronvel
