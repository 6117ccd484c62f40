// SPDX-License-Identifier: MIT
#include "ui/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kronvel {

// Turns a program file's path into a title; only the last extension is removed, so "Tool.OLD.exe"
// gives "Tool.old".
QString TitleFromProgramFile(const QString& path) {
  const QString name = QFileInfo(path).completeBaseName();
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return TitleFromProgramFile(QCoreApplication::applicationFilePath());
}

}  // namespace kronvel
