#include "report/report_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kronvel::report {
namespace {

std::string Cause(int error) {
  return std::strerror(error);
}

// All of `text` into an open descriptor, whatever the size of each write.
int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

// Into a file that is not the program's to replace, as it is: no truncation,
// no temporary file beside it.
std::optional<std::string> WriteInto(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "cannot write " + path + ": " + Cause(errno);
  int error = WriteAll(fd, text);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return "cannot write " + path + ": " + Cause(error);
  return std::nullopt;
}

bool IsStandardOutput(const struct stat& file) {
  struct stat out {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == file.st_dev &&
         out.st_ino == file.st_ino;
}

}  // namespace

std::optional<std::string> WriteReport(const QString& output, const std::string& text) {
  if (output.isEmpty() || output == u"-") return WriteStandardOutput(text);
  const std::string path = QFile::encodeName(output).toStdString();
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    if (errno != ENOENT) return "cannot write " + path + ": " + Cause(errno);
    return WriteFileAtomically(output, text);
  }
  if (IsStandardOutput(file)) return WriteStandardOutput(text);
  if (S_ISDIR(file.st_mode)) return "cannot write " + path + ": " + Cause(EISDIR);
  if (!S_ISREG(file.st_mode)) return WriteInto(path, text);
  // A link to a regular file keeps pointing at it: the file it names is replaced.
  return WriteFileAtomically(QFileInfo(output).canonicalFilePath(), text);
}

std::optional<std::string> WriteFileAtomically(const QString& path, const std::string& text) {
  // A temporary file beside the target, renamed over it once fully written.
  QSaveFile file(path);
  const auto failed = [&](const QString& cause) {
    return "cannot write " + path.toStdString() + ": " + cause.toStdString();
  };
  if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size())) {
    // The cause before cancelling, which puts its own message in its place.
    const QString cause = file.errorString();
    file.cancelWriting();  // the temporary file goes with `file`
    return failed(cause);
  }
  if (!file.commit()) return failed(file.errorString());
  return std::nullopt;
}

std::optional<std::string> WriteStandardOutput(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    const int error = errno;
    std::clearerr(stdout);
    return "cannot write to standard output" +
           (error != 0 ? ": " + Cause(error) : std::string());
  }
  return std::nullopt;
}

}  // namespace kronvel::report
