// SPDX-License-Identifier: MIT
// The program entry.
#include "program.h"

int main(int argc, char** argv) {
  return kronvel::RunProgram(argc, argv);
}
