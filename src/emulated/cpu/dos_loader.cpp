// SPDX-License-Identifier: MIT
#include "emulated/cpu/dos_loader.h"

#include <algorithm>
#include <cctype>

namespace kronvel::dos {
namespace {

// Places a DOS program in guest memory and gives back the registers it starts with. LoadDosProgram
// checks the command tail, writes the environment and picks LoadExe or LoadCom by the first two
// bytes of the image. Both take a block from the DosMemoryBlocks, have WritePsp fill its first 256
// bytes and copy the program in behind them; LoadExe then adjusts the segment words listed in its
// relocation table. A refusal comes back as a LoadError with its text.
constexpr uint16_t kPspParagraphs = 0x10;
constexpr uint16_t kComEntry = 0x100;
constexpr uint16_t kComStackTop = 0xFFFE;
constexpr uint32_t kSegmentParagraphs = 0x1000;  // 64 KiB

// Offsets in the program segment prefix.
constexpr uint16_t kPspExit = 0x00;             // INT 20h
constexpr uint16_t kPspMemoryTop = 0x02;        // the segment after the program's block
constexpr uint16_t kPspTerminateVector = 0x0A;  // vectors 22h-24h as they were
constexpr uint16_t kPspParent = 0x16;
constexpr uint16_t kPspHandles = 0x18;  // the job file table, 20 handles
constexpr uint16_t kPspEnvironment = 0x2C;
constexpr uint16_t kPspHandleCount = 0x32;
constexpr uint16_t kPspHandleTable = 0x34;
constexpr uint16_t kPspDosCall = 0x50;  // INT 21h, RETF
constexpr uint16_t kPspFcb1 = 0x5C;
constexpr uint16_t kPspFcb2 = 0x6C;
constexpr uint16_t kPspTail = 0x80;
constexpr uint8_t kHandleCount = 20;
constexpr uint8_t kNoFile = 0xFF;
constexpr uint8_t kConsole = 0x01;  // the system file table's CON entry
constexpr uint8_t kAux = 0x00;
constexpr uint8_t kPrinter = 0x02;
constexpr uint8_t kCarriageReturn = 0x0D;

// The MZ header's fields, in bytes from its start.
constexpr size_t kMzHeaderFields = 0x1C;
constexpr size_t kMzLastPageBytes = 0x02;
constexpr size_t kMzPages = 0x04;
constexpr size_t kMzRelocations = 0x06;
constexpr size_t kMzHeaderParagraphs = 0x08;
constexpr size_t kMzMinExtra = 0x0A;
constexpr size_t kMzMaxExtra = 0x0C;
constexpr size_t kMzSs = 0x0E;
constexpr size_t kMzSp = 0x10;
constexpr size_t kMzIp = 0x14;
constexpr size_t kMzCs = 0x16;
constexpr size_t kMzRelocationTable = 0x18;
constexpr uint32_t kPageBytes = 512;

uint16_t WordAt(std::span<const uint8_t> image, size_t at) {
  return static_cast<uint16_t>(image[at] | (image[at + 1] << 8));
}

// The size test comes first so that an image of 0 or 1 bytes is not read past its end.
bool IsMz(std::span<const uint8_t> image) {
  return image.size() >= 2 &&
         ((image[0] == 'M' && image[1] == 'Z') || (image[0] == 'Z' && image[1] == 'M'));
}

void CopyIn(GuestMemory& memory, uint32_t at, std::span<const uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), memory.data() + at);
}

// C:\NAME.EXT in capitals, printable ASCII only, at most what the block holds.
std::string DosPath(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string path = "C:\\";
  // "dir/my prog.exe" becomes "C:\MY_PROG.EXE". With the cut at 64 the path is at most 67
  // characters long.
  for (const char c : name.substr(0, 64)) {
    const auto u = static_cast<unsigned char>(c);
    path += (u > ' ' && u < 0x7F) ? static_cast<char>(std::toupper(u)) : '_';
  }
  return path;
}

void WriteEnvironment(GuestMemory& memory, std::string_view programName) {
  // No variables (the list's closing empty string), the count of strings
  // after it, and the program's own path.
  uint32_t at = Linear(kEnvironmentSegment, 0);
  // With no variables the block is 00, 01 00, then the path from offset 3 and its closing 00.
  memory.SetByte(at++, 0);
  memory.SetWord(at, 1);
  at += 2;
  for (const char c : DosPath(programName)) memory.SetByte(at++, static_cast<uint8_t>(c));
  memory.SetByte(at, 0);
}

void WritePsp(GuestMemory& memory, uint16_t psp, uint16_t blockEnd, std::string_view tail) {
  const uint32_t base = Linear(psp, 0);
  std::fill_n(memory.data() + base, kPspParagraphs * 16, uint8_t{0});
  memory.SetByte(base + kPspExit, 0xCD);
  memory.SetByte(base + kPspExit + 1, 0x20);
  memory.SetWord(base + kPspMemoryTop, blockEnd);
  // Three vectors of four bytes, copied from 0:88h to offsets 0Ah to 15h as they stand at this
  // moment.
  for (uint16_t i = 0; i < 12; ++i) {
    memory.SetByte(base + kPspTerminateVector + i, memory.Byte(0x22 * 4 + i));
  }
  memory.SetWord(base + kPspParent, psp);
  for (uint8_t handle = 0; handle < kHandleCount; ++handle) {
    memory.SetByte(base + kPspHandles + handle, kNoFile);
  }
  // Standard input, output and error are the console, then come the auxiliary device and the
  // printer; handles 5 to 19 keep the FFh of a free entry.
  for (const auto& [handle, file] :
       {std::pair{0, kConsole}, {1, kConsole}, {2, kConsole}, {3, kAux}, {4, kPrinter}}) {
    memory.SetByte(base + kPspHandles + handle, file);
  }
  memory.SetWord(base + kPspEnvironment, kEnvironmentSegment);
  memory.SetWord(base + kPspHandleCount, kHandleCount);
  memory.SetWord(base + kPspHandleTable, kPspHandles);
  memory.SetWord(base + kPspHandleTable + 2, psp);
  memory.SetByte(base + kPspDosCall, 0xCD);
  memory.SetByte(base + kPspDosCall + 1, 0x21);
  memory.SetByte(base + kPspDosCall + 2, 0xCB);
  // The byte in front of each name stays 0 from the fill above, which means the default drive; the
  // 11 after it are a blank name and extension.
  for (const uint16_t fcb : {kPspFcb1, kPspFcb2}) {
    std::fill_n(memory.data() + base + fcb + 1, 11, uint8_t{' '});
  }
  // The length leaves out the closing carriage return. The longest tail, 126 bytes, fills 81h to
  // FEh and puts that return at FFh, the prefix's last byte.
  memory.SetByte(base + kPspTail, static_cast<uint8_t>(tail.size()));
  uint32_t at = base + kPspTail + 1;
  for (const char c : tail) memory.SetByte(at++, static_cast<uint8_t>(c));
  memory.SetByte(at, kCarriageReturn);
}

std::variant<LoadedProgram, LoadError> LoadCom(GuestMemory& memory, DosMemoryBlocks& blocks,
                                               std::span<const uint8_t> image,
                                               std::string_view tail) {
  if (image.size() > kLargestComImage) {
    return LoadError{"the .COM program is larger than 65280 bytes"};
  }
  // A .COM program gets all the memory there is.
  const uint16_t paragraphs = blocks.LargestFree();
  const auto psp = blocks.Allocate(paragraphs);
  // The stack starts at the top of a 64 KiB segment, so a smaller block will not do however short
  // the image is.
  if (!psp || paragraphs < kSegmentParagraphs) return LoadError{"not enough memory"};
  WritePsp(memory, *psp, static_cast<uint16_t>(*psp + paragraphs), tail);
  CopyIn(memory, Linear(*psp, kComEntry), image);
  // The first stack word is 0: a RET ends the program at the prefix's INT 20h.
  memory.SetWord(Linear(*psp, kComStackTop), 0);
  return LoadedProgram{.psp = *psp, .cs = *psp, .ip = kComEntry, .ss = *psp, .sp = kComStackTop};
}

std::variant<LoadedProgram, LoadError> LoadExe(GuestMemory& memory, DosMemoryBlocks& blocks,
                                               std::span<const uint8_t> image,
                                               std::string_view tail) {
  if (image.size() < kMzHeaderFields) return LoadError{"the .EXE header is cut short"};
  const uint32_t lastPage = WordAt(image, kMzLastPageBytes);
  const uint32_t pages = WordAt(image, kMzPages);
  if (pages == 0 || lastPage >= kPageBytes) {
    return LoadError{"the .EXE header gives no valid size"};
  }
  // A last-page count of 0 means a full page. With 3 pages and 80 bytes in the last: 3 * 512 -
  // (512 - 80) = 1104.
  const uint32_t fileSize = pages * kPageBytes - (lastPage == 0 ? 0 : kPageBytes - lastPage);
  const uint32_t headerSize = uint32_t{WordAt(image, kMzHeaderParagraphs)} * 16;
  // Must come before loadSize is worked out: a header larger than the file would wrap the unsigned
  // subtraction below.
  if (headerSize < kMzHeaderFields || headerSize > fileSize) {
    return LoadError{"the .EXE header's size is not within the file"};
  }
  // A longer file is accepted: what lies beyond the stated size is not loaded.
  if (fileSize > image.size()) return LoadError{"the .EXE file is shorter than its header says"};
  const uint32_t relocations = WordAt(image, kMzRelocations);
  const uint32_t table = WordAt(image, kMzRelocationTable);
  if (table + relocations * 4 > image.size()) {
    return LoadError{"the .EXE relocation table is not within the file"};
  }
  const uint32_t loadSize = fileSize - headerSize;
  const uint32_t loadParagraphs = (loadSize + 15) / 16;
  const uint32_t available = blocks.LargestFree();
  // Counted in paragraphs and in 32 bits, where the sums cannot wrap. 1072 bytes to load with a
  // minimum of 16 extra need 16 + 67 + 16 = 99.
  const uint32_t least = kPspParagraphs + loadParagraphs + WordAt(image, kMzMinExtra);
  if (least > available) return LoadError{"not enough memory for the .EXE program"};
  // A maximum below the minimum is raised to it, and FFFFh, a common value, comes to more than
  // there is and so gets the largest free block.
  const uint32_t wanted =
      std::max<uint32_t>(kPspParagraphs + loadParagraphs + WordAt(image, kMzMaxExtra), least);
  const auto paragraphs = static_cast<uint16_t>(std::min(wanted, available));
  const auto psp = blocks.Allocate(paragraphs);
  if (!psp) return LoadError{"not enough memory for the .EXE program"};
  const auto loadSegment = static_cast<uint16_t>(*psp + kPspParagraphs);
  WritePsp(memory, *psp, static_cast<uint16_t>(*psp + paragraphs), tail);
  const uint32_t loadStart = Linear(loadSegment, 0);
  CopyIn(memory, loadStart, image.subspan(headerSize, loadSize));
  for (uint32_t i = 0; i < relocations; ++i) {
    const uint16_t offset = WordAt(image, table + i * 4);
    const uint16_t segment = WordAt(image, table + i * 4 + 2);
    // An entry 0002:0005 is byte 2 * 16 + 5 = 37 of the loaded part. If the word there is 0010h
    // and the load segment 1000h, it becomes 1010h.
    const uint32_t at = uint32_t{segment} * 16 + offset;
    // Both bytes of the word must lie in the copied part, or the addition would change memory
    // beyond it.
    if (at + 2 > loadSize) {
      return LoadError{"an .EXE relocation points outside the program"};
    }
    memory.SetWord(loadStart + at,
                   static_cast<uint16_t>(memory.Word(loadStart + at) + loadSegment));
  }
  // CS and SS in the header count from the load segment and are shifted by it; IP and SP are
  // offsets and stay as they are.
  return LoadedProgram{.psp = *psp,
                       .cs = static_cast<uint16_t>(loadSegment + WordAt(image, kMzCs)),
                       .ip = WordAt(image, kMzIp),
                       .ss = static_cast<uint16_t>(loadSegment + WordAt(image, kMzSs)),
                       .sp = WordAt(image, kMzSp)};
}

}  // namespace

std::variant<LoadedProgram, LoadError> LoadDosProgram(GuestMemory& memory, DosMemoryBlocks& blocks,
                                                      std::span<const uint8_t> image,
                                                      std::string_view tail,
                                                      std::string_view programName) {
  // Both tail checks come before the first write, so a refused tail leaves guest memory as it was.
  if (tail.size() > kLongestCommandTail) {
    return LoadError{"the command tail is longer than 126 characters"};
  }
  if (tail.find('\r') != std::string_view::npos) {
    return LoadError{"the command tail holds a carriage return"};
  }
  WriteEnvironment(memory, programName);
  // The image's own bytes decide, not the extension of its name.
  return IsMz(image) ? LoadExe(memory, blocks, image, tail) : LoadCom(memory, blocks, image, tail);
}

}  // namespace kronvel::dos
