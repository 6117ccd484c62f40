// SPDX-License-Identifier: MIT
#include "emulated/cmos/cmos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "emulated/cmos/helper_file_name.h"
#include "emulated/machine_config.h"

namespace kronvel {
namespace {

constexpr const char* kProgram = "kronvel2: ";
constexpr const char* kLockSuffix = ".lock";
constexpr std::string_view kTemporaryUnique = "XXXXXX";  // mkostemp's pattern
constexpr std::string_view kTemporaryTail = ".tmp.XXXXXX";
constexpr const char* kBadSuffix = ".bad";
// Beyond this many numbered copies something else is wrong; stop looking.
constexpr int kMostBadCopies = 1000;
constexpr mode_t kFileMode = 0644;

std::string Errno() {
  return std::strerror(errno);
}

std::string Folder(const std::string& path) {
  const std::string folder = std::filesystem::path{path}.parent_path().string();
  return folder.empty() ? "." : folder;
}

// EINTR and short writes are retried; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// "a character device", ...: what a name holds that is not a file to replace.
std::string_view KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "something other than a regular file";
}

// False for what a rename would replace silently and is not the program's: a
// device, a FIFO, a socket, a link (a folder makes the rename itself fail).
bool Replaceable(const std::string& path) {
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) != 0) return errno == ENOENT;
  return S_ISREG(existing.st_mode) || S_ISDIR(existing.st_mode);
}

// The pattern of a save's temporary file: PATH.tmp.XXXXXX, or a shorter name
// of its own where that would be too long for the folder.
std::string TemporaryPattern(const std::string& path) {
  return HelperFilePath(path, kTemporaryTail);
}

// The temporary files of saves cut short (kill -9), from the name's own
// pattern only; a link among them is left alone, never followed.
void RemoveLeftTemporaries(const std::string& path) {
  const std::string pattern = FileNameOf(TemporaryPattern(path));
  const std::string_view prefix =
      std::string_view{pattern}.substr(0, pattern.size() - kTemporaryUnique.size());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator{Folder(path), error}) {
    const std::string left = entry.path().filename().string();
    if (left.size() == pattern.size() && left.starts_with(prefix) && entry.is_regular_file(error) &&
        !entry.is_symlink(error)) {
      ::unlink(entry.path().c_str());
    }
  }
}

enum class ReadOutcome { kRead, kMissing, kNotRegular, kTooLong, kFailed };

// At most one byte more than the longest record, so a huge file costs nothing.
// Opened without blocking and without following a link, and looked at before
// it is read: a FIFO or a device put there meanwhile is never read.
ReadOutcome ReadHead(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return ReadOutcome::kMissing;
    return errno == ELOOP ? ReadOutcome::kNotRegular : ReadOutcome::kFailed;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return ReadOutcome::kNotRegular;
  }
  bytes.assign(kLongestCmosFile + 1, '\0');
  size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return ReadOutcome::kFailed;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  ::close(fd);
  bytes.resize(have);
  return have > kLongestCmosFile ? ReadOutcome::kTooLong : ReadOutcome::kRead;
}

}  // namespace

std::string CmosSettingHint() {
  return std::string{kMachineVariable} + "=cmos=PATH names another file, cmos=none runs without";
}

std::variant<std::unique_ptr<CmosFile>, CmosFile::Refused> CmosFile::Open(const std::string& path,
                                                                          std::ostream& log) {
  // Only a regular file is the program's to replace: a device, a FIFO or a
  // link there is refused before anything is made or opened.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return Refused{std::string{kProgram} + "the CMOS file " + path + " is " +
                   std::string{KindOf(existing.st_mode)} + ", not a file kronvel2 may replace; " +
                   CmosSettingHint()};
  }
  std::error_code ignored;  // a folder that cannot be made shows at the first save
  std::filesystem::create_directories(Folder(path), ignored);
  const std::string lockPath = HelperFilePath(path, kLockSuffix);
  constexpr int kLockFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | kLockFlags, kFileMode);
  if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | kLockFlags);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    fd = -1;
    if (held) {
      return Refused{.message = std::string{kProgram} + "the CMOS file " + path +
                                " is in use by another kronvel2; " + CmosSettingHint(),
                     .inUse = true};
    }
  }
  if (fd >= 0) RemoveLeftTemporaries(path);  // held: no save of ours runs
  return std::unique_ptr<CmosFile>(new CmosFile(path, fd, log));
}

CmosFile::CmosFile(std::string path, int lockFd, std::ostream& log)
    : path_(std::move(path)), lockFd_(lockFd), log_(log) {}

CmosFile::~CmosFile() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

void CmosFile::Report(const std::string& what) {
  log_ << kProgram << what << '\n' << std::flush;
}

std::optional<CmosRecord> CmosFile::Load() {
  std::string bytes;
  const ReadOutcome outcome = ReadHead(path_, bytes);
  if (outcome == ReadOutcome::kMissing) return std::nullopt;
  if (outcome == ReadOutcome::kNotRegular) {
    mayReplace_ = false;
    Report("the CMOS file " + path_ +
           " is no longer a regular file; it is left as it is and the machine starts as with no "
           "file, in memory (" +
           CmosSettingHint() + ")");
    return std::nullopt;
  }
  if (outcome == ReadOutcome::kFailed) {
    mayReplace_ = false;
    Report("cannot read the CMOS file " + path_ + ": " + Errno() +
           "; it is left as it is and the machine starts as with no file (" + CmosSettingHint() +
           ")");
    return std::nullopt;
  }
  std::string_view fault = "is longer than any CMOS file";
  if (outcome == ReadOutcome::kRead) {
    auto decoded = DecodeCmosRecord(bytes);
    if (auto* record = std::get_if<CmosRecord>(&decoded)) return *record;
    fault = DescribeCmosRecordFault(std::get<CmosRecordFault>(decoded));
  }
  const std::string movedTo = MoveAside();
  if (movedTo.empty()) {
    mayReplace_ = false;
    Report("the CMOS file " + path_ + " " + std::string{fault} + " and cannot be moved aside (" +
           Errno() + "); it is left as it is and the machine starts as with no file, in memory (" +
           CmosSettingHint() + ")");
  } else {
    Report("the CMOS file " + path_ + " " + std::string{fault} + "; moved it to " + movedTo +
           " and started as with no file (" + CmosSettingHint() + ")");
  }
  return std::nullopt;
}

std::string CmosFile::MoveAside() {
  for (int n = 0; n < kMostBadCopies; ++n) {
    std::string tail = kBadSuffix;
    if (n > 0) (tail += '.') += std::to_string(n);
    const std::string target = HelperFilePath(path_, tail);
    // A hard link never replaces an existing name, so no earlier copy is lost.
    if (::link(path_.c_str(), target.c_str()) == 0) {
      if (::unlink(path_.c_str()) != 0) return {};
      SyncFolder(Folder(path_));
      return target;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: rename, having looked first.
    if (errno == EPERM || errno == EOPNOTSUPP) {
      struct stat existing {};
      if (::stat(target.c_str(), &existing) == 0) continue;
      if (::rename(path_.c_str(), target.c_str()) == 0) return target;
    }
    return {};
  }
  errno = EEXIST;
  return {};
}

bool CmosFile::Save(const CmosRecord& record) {
  if (!mayReplace_) return false;
  // A new file of a name no one chose: never an existing one, nor one reached
  // through a link planted or left over.
  std::string temporary = TemporaryPattern(path_);
  const std::string folder = Folder(path_);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);

  std::string failedStep;
  bool renamed = false;
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    // For the report: no file was made.
    failedStep = "create " + temporary.substr(0, temporary.size() - kTemporaryUnique.size()) + "*";
  } else {
    const bool written = WriteAll(fd, EncodeCmosRecord(record)) && ::fsync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      if (!written) errno = error;
      failedStep = "write " + temporary;
    } else if (!Replaceable(path_)) {
      errno = EEXIST;
      failedStep = "replace " + path_ + ", no longer a regular file,";
    } else if (::rename(temporary.c_str(), path_.c_str()) != 0) {
      failedStep = "replace " + path_;
    } else {
      renamed = true;
      if (!SyncFolder(folder)) failedStep = "sync " + folder;
    }
  }
  if (failedStep.empty()) return true;

  const std::string reason = Errno();
  if (fd >= 0 && !renamed) ::unlink(temporary.c_str());
  if (!reportedSaveFailure_) {
    reportedSaveFailure_ = true;
    Report("cannot " + failedStep + ": " + reason +
           "; the machine runs on in memory and its CMOS may not last (" + CmosSettingHint() + ")");
  }
  return false;
}

}  // namespace kronvel
