// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kronvel {

// Where a bare help file name is looked for, in this order: the program's own
// directory, the data directory of the tree the program is installed in, then
// the data directory of the configured install prefix. Never the working directory:
// whoever starts the program must not be able to slip a help file in there.
QStringList HelpFileDirectories();

// The absolute path of the help file `name` (a bare file name) in the first of
// `directories` that holds it, names compared without regard to case; an exact
// match wins over one that differs in case. Relative directories are skipped.
std::optional<QString> FindHelpFile(const QString& name, const QStringList& directories);

}  // namespace kronvel
