// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kronvel {

// The title of an application whose program file is `path`: the file name
// without directory and extension, its first character as the file name has
// it, the rest in lower case ("KRONVEL2.EXE" gives "Kronvel2").
QString TitleFromProgramFile(const QString& path);

// The running program's title, from its program file.
QString ApplicationTitle();

}  // namespace kronvel
