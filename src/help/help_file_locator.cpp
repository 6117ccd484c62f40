// SPDX-License-Identifier: MIT
#include "help/help_file_locator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "help/help_macro.h"

namespace kronvel {

QStringList HelpFileDirectories() {
  QStringList directories;
  if (QCoreApplication::instance()) {
    const QString programDir = QCoreApplication::applicationDirPath();
    directories << programDir;
    // The data directory beside the program's own, wherever the installed tree
    // was put: an unpacked package finds its help file before any other copy.
    directories << QDir::cleanPath(programDir +
                                   QStringLiteral("/" KRONVEL_HELP_DATA_DIR_FROM_PROGRAM));
  }
  directories << QStringLiteral(KRONVEL_HELP_DATA_DIR);
  return directories;
}

std::optional<QString> FindHelpFile(const QString& name, const QStringList& directories) {
  if (!IsBareFileName(name)) return std::nullopt;
  for (const QString& directory : directories) {
    if (directory.isEmpty() || QDir::isRelativePath(directory)) continue;
    const QDir dir(directory);
    std::optional<QString> found;
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
      if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
      if (!found || entry == name) found = entry;
      if (entry == name) break;
    }
    if (found) return QFileInfo(dir.filePath(*found)).absoluteFilePath();
  }
  return std::nullopt;
}

}  // namespace kronvel
