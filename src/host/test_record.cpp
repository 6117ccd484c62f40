// SPDX-License-Identifier: MIT
#include "host/test_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kronvel {
namespace {

constexpr const char* kHeader = "kronvel host test record 1";

}  // namespace

std::string DefaultTestRecordPath() {
  std::filesystem::path folder;
  // XDG_STATE_HOME counts only as an absolute path; unset, empty or relative, it gives way to
  // HOME, which is held to the same test.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    folder = std::filesystem::path{home} / ".local" / "state";
  } else {
    // The empty path can be passed on to the functions below: saving returns false, loading finds
    // nothing and removing does nothing.
    return {};
  }
  return (folder / "kronvel" / "host-test-record").string();
}

bool SaveTestRecord(const std::string& path, const TestRecord& record) {
  if (path.empty()) return false;
  std::ostringstream text;
  // One key and one value per line, as LoadTestRecord splits them. The century goes out as an int,
  // since a uint8_t would be streamed as a character: 20h is written as 32.
  text << kHeader << '\n'
       << "boot-id " << record.bootId << '\n'
       << "rtc-from-boot-ns " << record.rtcFromBoot.count() << '\n'
       << "system-from-boot-ns " << record.systemFromBoot.count() << '\n'
       << "rtc-scale " << RtcScaleKey(record.scale) << '\n'
       << "century " << static_cast<int>(record.century) << '\n'
       << "clock-status " << (record.clockStatus ? std::to_string(*record.clockStatus) : "none")
       << '\n'
       << "system-clock-moved " << (record.systemClockMoved ? 1 : 0) << '\n';
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path{path}.parent_path(), error);
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string bytes = text.str();
  // A short write counts as failure. The sync comes before the rename, or a power cut could leave
  // the final name on bytes that never reached the disk.
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
      ::fsync(fd) == 0;
  ::close(fd);
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

std::optional<TestRecord> LoadTestRecord(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line) || line != kHeader) return std::nullopt;
  TestRecord record;
  int fields = 0;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    std::string key, value;
    in >> key >> value;
    // std::stoll and std::stoi throw on text that is no number or is out of range, and one such
    // value rejects the whole record.
    try {
      if (key == "boot-id") {
        record.bootId = value;
      } else if (key == "rtc-from-boot-ns") {
        record.rtcFromBoot = std::chrono::nanoseconds{std::stoll(value)};
      } else if (key == "system-from-boot-ns") {
        record.systemFromBoot = std::chrono::nanoseconds{std::stoll(value)};
      } else if (key == "rtc-scale") {
        record.scale = value == "local" ? RtcScale::kLocal : RtcScale::kUtc;
      } else if (key == "century") {
        record.century = static_cast<uint8_t>(std::stoi(value));
      } else if (key == "clock-status") {
        // The word none leaves the optional empty but still counts as a field.
        if (value != "none") record.clockStatus = std::stoi(value);
      } else if (key == "system-clock-moved") {
        record.systemClockMoved = value == "1";
      } else {
        // An unknown key is passed over without being counted.
        continue;
      }
    } catch (const std::exception&) {
      return std::nullopt;
    }
    ++fields;
  }
  constexpr int kFields = 7;
  // A file cut off after its fifth field counts 5, not 7, and is refused rather than returned with
  // defaults in the gaps.
  if (fields != kFields) return std::nullopt;
  return record;
}

void RemoveTestRecord(const std::string& path) {
  if (!path.empty()) std::remove(path.c_str());
}

}  // namespace kronvel
