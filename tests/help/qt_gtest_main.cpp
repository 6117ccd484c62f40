// SPDX-License-Identifier: MIT
// GoogleTest entry for tests that need a QApplication. Without a display the
// tests run on the offscreen platform, also when CTest lists them at build time.
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
