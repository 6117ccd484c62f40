// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace kronvel::report {

// Writes `text` where --output names (its exact bytes, as ArgumentText keeps
// them): standard output for "" or "-"; a device,
// a FIFO or any other file that is not a regular one written into as it is (a
// path that names the standard output, such as /dev/stdout, as standard
// output); a regular file, or one that does not exist, replaced whole. An
// error is one line naming the file and the cause; nothing when all went well.
std::optional<std::string> WriteReport(const QString& output, const std::string& text);

// Writes `text` to the file at `path` (bytes), replacing it whole or not at
// all: a reader sees the old file or the new one, never part of either. It
// keeps the old file's permissions. Temporary files that runs cut short left
// in that folder are removed first.
std::optional<std::string> WriteFileAtomically(const std::string& path, const std::string& text);

// Writes `text` to standard output; an error (a closed pipe, a full disk) is
// one line with its cause.
std::optional<std::string> WriteStandardOutput(const std::string& text);

}  // namespace kronvel::report
