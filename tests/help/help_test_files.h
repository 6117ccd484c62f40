// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace kronvel {

// A small help file with the shapes the engine deals with: a contents topic, a
// numbered context, links within the file and to another file.
inline constexpr const char* kSampleHelpFile = R"(@helpfile 1
@contents Main
@topic Main
@title Using the sample
Start here. See [[Year2000|the century]] or [[Other]].
@topic Year2000
@title Century
The century byte.
@topic Other
@context 1
@title The warning
Back to [[Main]]; elsewhere: [[!JumpID("second.hlp","Far")|far away]].
)";

inline constexpr const char* kSecondHelpFile = R"(@helpfile 1
@topic Near
@topic Far
@title Far topic
In the second file.
)";

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  return file.fileName();
}

}  // namespace kronvel
