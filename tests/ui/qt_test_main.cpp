// SPDX-License-Identifier: MIT
// GoogleTest entry for the window tests: one QApplication for all of them, on
// the offscreen platform unless a platform is chosen, also when CTest lists the
// tests at build time.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
