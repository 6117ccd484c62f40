#include "report/report_output.h"

#include <QSaveFile>
#include <cstdio>

namespace kronvel::report {

std::optional<std::string> WriteFileAtomically(const QString& path, const std::string& text) {
  // A temporary file beside the target, renamed over it once fully written.
  QSaveFile file(path);
  const auto failed = [&] {
    return "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
  };
  if (!file.open(QIODevice::WriteOnly)) return failed();
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return failed();
  }
  if (!file.commit()) return failed();
  return std::nullopt;
}

std::optional<std::string> WriteStandardOutput(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return "cannot write the report to standard output";
  }
  return std::nullopt;
}

}  // namespace kronvel::report
