// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "emulated/cpu/dos_program.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/time_source.h"

namespace kronvel::testing {

// A test program the build assembled (tests/dos/programs/NAME.asm).
inline std::vector<uint8_t> TestProgram(std::string_view name) {
  // Binary mode keeps the machine code byte for byte. The folder's path comes from a macro the
  // build defines.
  std::ifstream file(std::string(KRONVEL_DOS_TEST_PROGRAMS) + "/" + std::string(name) + ".com",
                     std::ios::binary);
  // A missing program marks the test failed but does not stop it: an empty image is returned and
  // run.
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// An emulated PC on virtual time that stands still: its time is the program's.
struct DosMachine {
  explicit DosMachine(std::string_view settings) : pc(time, Config(settings)) {}

  static MachineConfig Config(std::string_view settings) {
    auto parsed = ParseMachineConfig(settings);
    if (auto* error = std::get_if<MachineConfigError>(&parsed)) {
      // Settings that do not parse fail the test by message, and a default machine stands in so
      // the constructor can finish.
      ADD_FAILURE() << error->message;
      return {};
    }
    return std::get<MachineConfig>(parsed);
  }

  DosRunResult Run(const std::vector<uint8_t>& image, DosRunOptions options = {}) {
    // Runs on one DosMachine share this PC, so a later run finds the CMOS bytes an earlier one
    // left.
    return RunDosProgram(pc, image, options);
  }

  // Must stay declared before pc: members are built in this order, and pc's constructor is given
  // time.
  VirtualTimeSource time;
  EmulatedPc pc;
};

}  // namespace kronvel::testing
