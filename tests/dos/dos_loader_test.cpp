// SPDX-License-Identifier: MIT
// The loader takes untrusted images: .EXE headers are relocated as DOS does,
// and every field that points outside the file or the memory is refused.
#include "emulated/cpu/dos_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dos_test_machine.h"

namespace kronvel {
namespace {

using testing::DosMachine;

void PutWord(std::vector<uint8_t>& image, size_t at, uint16_t value) {
  image[at] = static_cast<uint8_t>(value & 0xFF);
  image[at + 1] = static_cast<uint8_t>(value >> 8);
}

// An .EXE of two header paragraphs and one relocation: its code loads the
// segment of its data (relocated), prints the string there, and exits 0.
std::vector<uint8_t> SmallExe() {
  std::vector<uint8_t> image(32, 0);
  const std::vector<uint8_t> code = {
      0xB8, 0x02, 0x00,  // MOV AX,0002h: the data's paragraph, relocated
      0x8E, 0xD8,        // MOV DS,AX
      0xBA, 0x00, 0x00,  // MOV DX,0
      0xB4, 0x09,        // MOV AH,09h
      0xCD, 0x21,        // INT 21h
      0xB8, 0x00, 0x4C,  // MOV AX,4C00h
      0xCD, 0x21,        // INT 21h
  };
  image.insert(image.end(), code.begin(), code.end());
  image.resize(64, 0x90);
  for (const char c : std::string("relocated$")) image.push_back(static_cast<uint8_t>(c));
  image[0] = 'M';
  image[1] = 'Z';
  PutWord(image, 0x02, static_cast<uint16_t>(image.size() % 512));
  PutWord(image, 0x04, static_cast<uint16_t>(image.size() / 512 + 1));
  PutWord(image, 0x06, 1);       // relocations
  PutWord(image, 0x08, 2);       // header paragraphs
  PutWord(image, 0x0A, 0x10);    // least extra paragraphs: the stack
  PutWord(image, 0x0C, 0xFFFF);  // most
  PutWord(image, 0x0E, 0x0003);  // SS, relative
  PutWord(image, 0x10, 0x0100);  // SP
  PutWord(image, 0x14, 0x0000);  // IP
  PutWord(image, 0x16, 0x0000);  // CS, relative
  PutWord(image, 0x18, 0x1C);    // the relocation table
  PutWord(image, 0x1C, 0x0001);  // offset 1 of segment 0: MOV AX's operand
  PutWord(image, 0x1E, 0x0000);
  return image;
}

TEST(DosLoader, RelocatesAnExeToItsLoadSegment) {
  DosMachine machine("start=1999-12-31T23:59:50");
  const DosRunResult result = machine.Run(SmallExe());
  EXPECT_EQ(result.end, DosRunResult::End::kExited) << result.message;
  EXPECT_EQ(result.output, "relocated");
}

TEST(DosLoader, StartsAnExeAtItsHeadersEntryAndStack) {
  dos::GuestMemory memory;
  dos::DosMemoryBlocks blocks(dos::kFirstProgramSegment, dos::kMemoryTopSegment);
  const auto loaded = dos::LoadDosProgram(memory, blocks, SmallExe(), " a", "T.EXE");
  ASSERT_TRUE(std::holds_alternative<dos::LoadedProgram>(loaded));
  const auto& program = std::get<dos::LoadedProgram>(loaded);
  EXPECT_EQ(program.psp, dos::kFirstProgramSegment);
  EXPECT_EQ(program.cs, program.psp + 0x10);
  EXPECT_EQ(program.ss, program.psp + 0x13);
  EXPECT_EQ(program.sp, 0x100);
  // The relocated operand, the tail, and the environment's path.
  EXPECT_EQ(memory.Word(dos::Linear(program.cs, 1)), program.psp + 0x12);
  EXPECT_EQ(memory.Byte(dos::Linear(program.psp, 0x80)), 2);
  EXPECT_EQ(memory.Byte(dos::Linear(program.psp, 0x83)), 0x0D);
  EXPECT_EQ(memory.Byte(dos::Linear(dos::kEnvironmentSegment, 3)), 'C');
}

TEST(DosLoader, RefusesImagesThatPointOutsideThemselves) {
  struct Case {
    std::string_view name;
    std::vector<uint8_t> image;
    std::string_view message;
  };
  const auto with = [](size_t at, uint16_t value) {
    std::vector<uint8_t> image = SmallExe();
    PutWord(image, at, value);
    return image;
  };
  const Case cases[] = {
      {.name = "cut header", .image = {'M', 'Z', 0, 0}, .message = "the .EXE header is cut short"},
      {.name = "no pages",
       .image = with(0x04, 0),
       .message = "the .EXE header gives no valid size"},
      {.name = "file shorter than said",
       .image = with(0x04, 40),
       .message = "the .EXE file is shorter than its header says"},
      {.name = "header past the file",
       .image = with(0x08, 0x100),
       .message = "the .EXE header's size is not within the file"},
      {.name = "relocation table past the file",
       .image = with(0x06, 0x4000),
       .message = "the .EXE relocation table is not within the file"},
      {.name = "relocation outside the program",
       .image = with(0x1E, 0x1000),
       .message = "an .EXE relocation points outside the program"},
      {.name = "more memory than there is",
       .image = with(0x0A, 0xF000),
       .message = "not enough memory for the .EXE program"},
      {.name = "a .COM past 65280 bytes",
       .image = std::vector<uint8_t>(0xFF01, 0x90),
       .message = "the .COM program is larger than 65280 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosMachine machine("start=1999-12-31T23:59:50");
    const DosRunResult result = machine.Run(c.image);
    EXPECT_EQ(result.end, DosRunResult::End::kLoadError);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.message, "cannot load the program: " + std::string(c.message));
  }
}

TEST(DosLoader, RefusesACommandTailLongerThanThePrefixHolds) {
  DosMachine machine("start=1999-12-31T23:59:50");
  DosRunOptions options;
  options.args = {std::string(125, 'x')};  // with its space, 126: the most
  EXPECT_EQ(machine.Run({0xC3}, options).end, DosRunResult::End::kExited);
  options.args = {std::string(126, 'x')};
  EXPECT_EQ(machine.Run({0xC3}, options).message,
            "cannot load the program: the command tail is longer than 126 characters");
}

}  // namespace
}  // namespace kronvel
