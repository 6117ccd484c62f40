// SPDX-License-Identifier: MIT
#include "report/formats/report_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "emulated/cmos/helper_file_name.h"
#include "report/argument_bytes.h"

namespace kronvel::report {
namespace {

// The temporary file's name: hidden, beside the report, with an ending of its
// own so that one left by a run cut short is known for ours.
constexpr std::string_view kTemporaryLead = ".";
constexpr std::string_view kTemporaryTail = ".XXXXXX.kronvel-report.tmp";
constexpr std::string_view kTemporaryEnding = ".kronvel-report.tmp";
constexpr int kUniqueChars = 6;  // mkostemps's XXXXXX
// Names tried before giving up on a temporary file that another run removed.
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

// The regular file a link leads to, or the path itself.
std::string Resolved(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : path;
}

// A temporary file of ours left by a run cut short (kill -9): the name's
// form, a regular file, and no run holding its lock.
void RemoveIfLeftOver(int folder, const char* name) {
  const std::string_view left = name;
  if (!left.starts_with(kTemporaryLead) || !left.ends_with(kTemporaryEnding) ||
      left.size() < kTemporaryEnding.size() + kUniqueChars + 2 ||
      left[left.size() - kTemporaryEnding.size() - kUniqueChars - 1] != '.') {
    return;
  }
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat file {};
  if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ::unlinkat(folder, name, 0);
  }
  ::close(fd);
}

void RemoveLeftTemporaries(const std::string& folder) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries))
    RemoveIfLeftOver(::dirfd(entries), entry->d_name);
  ::closedir(entries);
}

// A new temporary file beside `target`, locked while it is written; -1 with
// errno on failure. One removed by another run's clean-up between its making
// and its lock is made again.
int MakeTemporary(const std::string& target, std::string& temporary) {
  for (unsigned attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    temporary = HelperFilePath(target, kTemporaryTail, kTemporaryLead);
    const int fd =
        ::mkostemps(temporary.data(), static_cast<int>(kTemporaryEnding.size()), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat made {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &made) == 0 && made.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::optional<std::string> WriteReport(const QString& output, const std::string& text) {
  if (output.isEmpty() || output == u"-") return WriteStandardOutput(text);
  const std::string path = ArgumentBytes(output);
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    if (errno != ENOENT) return "cannot write " + path + ": " + Cause(errno);
    return WriteFileAtomically(path, text);
  }
  if (IsStandardOutput(file)) return WriteStandardOutput(text);
  if (S_ISDIR(file.st_mode)) return "cannot write " + path + ": " + Cause(EISDIR);
  if (!S_ISREG(file.st_mode)) return WriteInto(path, text);
  // A link to a regular file keeps pointing at it: the file it names is replaced.
  return WriteFileAtomically(Resolved(path), text);
}

std::optional<std::string> WriteFileAtomically(const std::string& target, const std::string& text) {
  // A temporary file of its own beside the target, renamed over it once fully
  // written: never a link followed, never another file reused, and removed on
  // every failure.
  const auto failed = [&](int error) { return "cannot write " + target + ": " + Cause(error); };
  RemoveLeftTemporaries(FolderOf(target));
  // The old file's permissions, or the ones the umask leaves a new file.
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  mode_t mode = 0666;
  if (replacing) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  std::string temporary;
  const int fd = MakeTemporary(target, temporary);
  if (fd < 0) return failed(errno);
  int error = WriteAll(fd, text);
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // Renamed while still locked: no clean-up takes it for a leftover meanwhile.
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return failed(error);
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
