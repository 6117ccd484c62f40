// SPDX-License-Identifier: MIT
#include "help/help_file_reader.h"

#include <QFile>
#include <QStringDecoder>

namespace kronvel {
namespace {

// Far above any real help file; it keeps a wrong file (a disk image, say) from
// being read into memory whole.
constexpr qint64 kMaxHelpFileBytes = 4 * 1024 * 1024;

}  // namespace

// Opens, measures, decodes and parses in that order, and the first step to fail supplies the
// sentence returned.
std::variant<HelpDocument, QString> ReadHelpFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return QStringLiteral("The help file %1 cannot be read: %2.").arg(path, file.errorString());
  }
  if (file.size() > kMaxHelpFileBytes) {
    return QStringLiteral("The help file %1 is too large to be a help file.").arg(path);
  }
  // Asks for one byte more than allowed, so a file that turns out longer than its reported size is
  // caught below instead of being cut short unnoticed.
  const QByteArray bytes = file.read(kMaxHelpFileBytes + 1);
  // A failed read can still return some bytes, so the error state is tested before they are used.
  if (file.error() != QFileDevice::NoError) {
    return QStringLiteral("The help file %1 cannot be read: %2.").arg(path, file.errorString());
  }
  if (bytes.size() > kMaxHelpFileBytes) {
    return QStringLiteral("The help file %1 is too large to be a help file.").arg(path);
  }

  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(bytes);
  if (decoder.hasError()) {
    return QStringLiteral("The help file %1 is damaged: it is not UTF-8 text.").arg(path);
  }

  auto parsed = ParseHelpFile(text);
  if (auto* error = std::get_if<HelpFileError>(&parsed)) {
    if (error->line == 0) {
      return QStringLiteral("The help file %1 is damaged: %2.").arg(path, error->message);
    }
    // The three values are filled in at once, so a "%2" inside the path is not taken for a
    // placeholder.
    return QStringLiteral("The help file %1 is damaged at line %2: %3.")
        .arg(path, QString::number(error->line), error->message);
  }
  return std::get<HelpDocument>(std::move(parsed));
}

}  // namespace kronvel
