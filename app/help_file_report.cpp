// SPDX-License-Identifier: MIT
#include "help_file_report.h"

#include <QtGlobal>
#include <cstdio>
#include <variant>

#include "help/help_file_locator.h"
#include "help/help_file_reader.h"

namespace kronvel {

// Looks a help file up in the help directories, tries to read it and prints the outcome as one
// line. The read yields either a document or a text with the reason, so a file that is found can
// still be reported as unreadable.
void ReportHelpFile(const QString& name) {
  if (!qEnvironmentVariableIsSet(kHelpFileReportVariable)) return;
  QString line;
  if (const auto path = FindHelpFile(name, HelpFileDirectories())) {
    const auto read = ReadHelpFile(*path);
    if (const auto* document = std::get_if<HelpDocument>(&read)) {
      line = QStringLiteral("help-file %1 topics=%2").arg(*path).arg(document->topics.size());
    } else {
      line = QStringLiteral("help-file unreadable %1: %2").arg(*path, std::get<QString>(read));
    }
  } else {
    line = QStringLiteral("help-file not-found %1").arg(name);
  }
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace kronvel
