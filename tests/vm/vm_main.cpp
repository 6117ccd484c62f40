// SPDX-License-Identifier: MIT
// The virtual PC's test programs: they set the RTC and the system clock of
// the machine they run on, so they refuse to run anywhere else.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "inside_vm.h"

int main(int argc, char** argv) {
  if (!kronvel::testing::InsideTestVm()) {
    std::cerr << argv[0] << ": runs only inside the test's virtual PC ("
              << kronvel::testing::kVmMarker
              << " on the kernel command line): it sets this machine's RTC and system clock\n";
    return 2;
  }
  ::testing::InitGoogleTest(&argc, argv);
  // The window tests need an application; the program tests start their own
  // in a child, so none exists before they fork.
  std::unique_ptr<QApplication> app;
  if (std::getenv("KRONVEL_VM_WINDOW")) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<QApplication>(argc, argv);
  }
  return RUN_ALL_TESTS();
}
