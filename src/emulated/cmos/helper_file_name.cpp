// SPDX-License-Identifier: MIT
#include "emulated/cmos/helper_file_name.h"

#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace kronvel {
namespace {

// Derives the name of a file that lies beside another one from the path and the folder's name
// limit, so that separate programs reach the same name on their own. HelperFilePath splits the
// path, asks for the limit and leaves the choice to HelperFileName. That joins the parts if they
// fit, or else cuts the name and adds a hash of the whole of it, which keeps long names with the
// same start apart.
constexpr std::size_t kHashDigits = 16;
constexpr char kHashMark = '~';

// FNV-1a, 64 bits: stable across builds, so two programs agree on a lock's name.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char byte : name) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// UTF-8 marks every byte after a character's first as 10xxxxxx; a cut in front of such a byte
// would split the character.
bool ContinuesACharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::string HelperFileName(std::string_view fileName, std::string_view lead, std::string_view tail,
                           std::size_t nameMax) {
  if (lead.size() + fileName.size() + tail.size() <= nameMax) {
    return std::string{lead} + std::string{fileName} + std::string{tail};
  }
  // With a limit of 255, no lead and the tail ".lock", 0 + 1 + 16 + 5 = 22 bytes are fixed and 233
  // of the name remain.
  const std::size_t fixed = lead.size() + 1 + kHashDigits + tail.size();
  std::size_t keep = nameMax > fixed ? std::min(nameMax - fixed, fileName.size()) : 0;
  while (keep > 0 && keep < fileName.size() && ContinuesACharacter(fileName[keep])) --keep;
  char digits[kHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(NameHash(fileName)));
  return std::string{lead} + std::string{fileName.substr(0, keep)} + kHashMark + digits +
         std::string{tail};
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HelperFilePath(const std::string& path, std::string_view tail, std::string_view lead) {
  const std::string folder = FolderOf(path);
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);  // -1: not there yet, or no limit
  const std::size_t nameMax = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
  const std::string name = HelperFileName(FileNameOf(path), lead, tail, nameMax);
  const std::size_t slash = path.find_last_of('/');
  // Taken from `path` itself, not from FolderOf: a bare name stays bare and "/x" gains no second
  // slash.
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

}  // namespace kronvel
