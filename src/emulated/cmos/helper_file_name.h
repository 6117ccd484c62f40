// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kronvel {

// The name of a helper file that goes beside a file (its lock, its
// temporaries, a copy moved aside): `lead` + the file's name + `tail` when
// that fits within `nameMax` bytes, else a shorter name of its own, the same
// at every call: `lead`, the start of the file's name (cut where a character
// begins), '~', 16 hex digits of a hash of the whole name, `tail`.
std::string HelperFileName(std::string_view fileName, std::string_view lead, std::string_view tail,
                           std::size_t nameMax);

// The same beside `path`, within the limit of its folder's file system.
std::string HelperFilePath(const std::string& path, std::string_view tail,
                           std::string_view lead = {});

// The folder of `path` ("." for a bare name) and its last component.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace kronvel
