// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kronvel::dos {

// The real-mode address space a DOS program sees, and where this machine keeps
// what DOS and the BIOS put in it.
inline constexpr uint32_t kConventionalEnd = 0xA0000;  // 640 KiB
inline constexpr uint32_t kRomStart = 0xF0000;         // the BIOS's segment, read-only
inline constexpr uint32_t kHmaStart = 0x100000;
// FFFF:FFFF + 1, the last byte a segment and offset reach with A20 on.
inline constexpr uint32_t kAddressSpaceEnd = 0x10FFF0;

inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint32_t kBiosDataTickCount = 0x46C;   // 40:6Ch, four bytes
inline constexpr uint32_t kBiosDataMidnight = 0x470;    // 40:70h
inline constexpr uint32_t kBiosDataMemorySize = 0x413;  // 40:13h, KiB of conventional memory

inline constexpr uint16_t kBiosSegment = 0xF000;
// Each interrupt vector points into the BIOS segment at a stub of its own,
// four bytes apart: the machine serves the call when the CPU reaches it.
inline constexpr uint16_t kVectorStubs = 0xE000;
inline constexpr uint16_t kVectorStubSize = 4;
constexpr uint16_t VectorStub(uint8_t vector) {
  return static_cast<uint16_t>(kVectorStubs + vector * kVectorStubSize);
}

// DOS's own memory: the environment block, then the paragraphs programs get.
inline constexpr uint16_t kEnvironmentSegment = 0x0060;
inline constexpr uint16_t kEnvironmentParagraphs = 0x10;
inline constexpr uint16_t kFirstProgramSegment = kEnvironmentSegment + kEnvironmentParagraphs;
inline constexpr uint16_t kMemoryTopSegment = kConventionalEnd >> 4;

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 4) + offset;
}

// The bytes of that space. Addresses past it read FFh (nothing on the bus)
// and take no writes, whatever a program computes.
class GuestMemory {
 public:
  GuestMemory() : bytes_(kAddressSpaceEnd, 0) {}

  uint8_t Byte(uint32_t address) const {
    return address < bytes_.size() ? bytes_[address] : uint8_t{0xFF};
  }
  uint16_t Word(uint32_t address) const {
    return static_cast<uint16_t>(Byte(address) | (Byte(address + 1) << 8));
  }
  void SetByte(uint32_t address, uint8_t value) {
    if (address < bytes_.size()) bytes_[address] = value;
  }
  void SetWord(uint32_t address, uint16_t value) {
    SetByte(address, static_cast<uint8_t>(value & 0xFF));
    SetByte(address + 1, static_cast<uint8_t>(value >> 8));
  }
  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace kronvel::dos
