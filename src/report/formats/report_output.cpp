// SPDX-License-Identifier: MIT
#include "report/formats/report_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kronvel::report {
namespace {

// Names of temporary files tried before giving up: others' leftovers.
constexpr unsigned kTemporaryAttempts = 100;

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
  // A temporary file of its own beside the target, renamed over it once fully
  // written: never a link followed, never another file reused, and removed on
  // every failure.
  const std::string target = QFile::encodeName(path).toStdString();
  const auto failed = [&](int error) { return "cannot write " + target + ": " + Cause(error); };
  const QFileInfo info(path);
  const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
  const std::string prefix = folder + "/." + QFile::encodeName(info.fileName()).toStdString() + ".";
  // The old file's permissions, or the ones the umask leaves a new file.
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;

  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary = prefix + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= kTemporaryAttempts)) return failed(errno);
  }
  int error = WriteAll(fd, text);
  if (error == 0 && replacing && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failed(error);
  }
  return std::nullopt;
}

std::optional<std::string> WriteStandardOutput(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    const int error = errno;
    std::clearerr(stdout);
    return "cannot write to standard output" + (error != 0 ? ": " + Cause(error) : std::string());
  }
  return std::nullopt;
}

}  // namespace kronvel::report
