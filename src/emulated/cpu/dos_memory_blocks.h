// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace kronvel::dos {

// DOS's error codes of functions 48h-4Ah (AX with carry).
inline constexpr uint16_t kInsufficientMemory = 0x08;
inline constexpr uint16_t kInvalidBlock = 0x09;

// The memory blocks of functions 48h (allocate), 49h (free) and 4Ah (resize)
// over the paragraphs [first, end): first fit, as DOS allocates by default.
// The blocks are kept here, not as arena headers in the program's memory.
class DosMemoryBlocks {
 public:
  DosMemoryBlocks(uint16_t first, uint16_t end) : first_(first), end_(end) {}

  // The segment of a new block, or nothing when no gap holds it.
  std::optional<uint16_t> Allocate(uint16_t paragraphs);
  // A block of exactly that place, as the loader gives a program its memory.
  bool Take(uint16_t segment, uint16_t paragraphs);
  bool Free(uint16_t segment);
  // Grows or shrinks the block at `segment` in place; a block that cannot
  // grow so far is left as it was.
  enum class Resized { kDone, kNoSuchBlock, kTooLarge };
  Resized Resize(uint16_t segment, uint16_t paragraphs);

  // The largest block Allocate could give now.
  uint16_t LargestFree() const;
  // The most paragraphs the block at `segment` could grow to in place.
  uint16_t LargestResize(uint16_t segment) const;

 private:
  uint16_t GapEndAfter(uint16_t segment) const;

  uint16_t first_;
  uint16_t end_;
  std::map<uint16_t, uint16_t> blocks_;  // segment -> paragraphs
};

}  // namespace kronvel::dos
