// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "emulated/cmos/cmos_record.h"

namespace kronvel {

// The file a machine keeps its CMOS in, as a battery would, held by one
// program at a time. Every report is one line on the log.
class CmosFile {
 public:
  struct Refused {
    std::string message;  // one line naming the file and the setting
    bool inUse = false;   // another program holds the file
  };

  // Takes the file for this program by a lock beside it (PATH.lock; beside a
  // name too long for that, a shorter name of its own), which the
  // system lets go of however the program ends. Refused when another program
  // holds it. A folder where no lock can be made (read-only) is not refused:
  // the file is then only read.
  static std::variant<std::unique_ptr<CmosFile>, Refused> Open(const std::string& path,
                                                               std::ostream& log);
  ~CmosFile();
  CmosFile(const CmosFile&) = delete;
  CmosFile& operator=(const CmosFile&) = delete;

  // The record the file holds; none when there is no file. A file that cannot
  // be trusted is never overwritten: it is moved aside (PATH.bad, or
  // PATH.bad.N when that exists) and reported. One that can be neither read
  // nor moved aside is left as it is, and no save will replace it.
  std::optional<CmosRecord> Load();

  // Replaces the file by a whole new one (a temporary file, synced, renamed
  // over it, the folder synced), so that at any instant the file is the old
  // record or the new. The first failure is reported; the caller runs on in
  // memory and later saves try again.
  bool Save(const CmosRecord& record);

  const std::string& path() const { return path_; }

 private:
  CmosFile(std::string path, int lockFd, std::ostream& log);
  void Report(const std::string& what);
  std::string MoveAside();

  std::string path_;
  int lockFd_;
  std::ostream& log_;
  bool mayReplace_ = true;
  bool reportedSaveFailure_ = false;
};

// "KRONVEL_MACHINE=cmos=PATH" etc.: how to name another file, for messages.
std::string CmosSettingHint();

}  // namespace kronvel
