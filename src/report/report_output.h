#pragma once

#include <QString>
#include <optional>
#include <string>

namespace kronvel::report {

// Writes `text` to the file at `path`, replacing it whole or not at all: a
// reader sees the old file or the new one, never part of either. An error is
// one line naming the file; nothing when all went well.
std::optional<std::string> WriteFileAtomically(const QString& path, const std::string& text);

// Writes `text` to standard output; an error (a closed pipe, a full disk) is
// one line.
std::optional<std::string> WriteStandardOutput(const std::string& text);

}  // namespace kronvel::report
