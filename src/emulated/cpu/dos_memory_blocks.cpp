// SPDX-License-Identifier: MIT
#include "emulated/cpu/dos_memory_blocks.h"

#include <algorithm>

namespace kronvel::dos {

// Gaps are not stored: the walk derives them from the blocks in segment order, with `gap` the end
// of the block before. With blocks 1000h-100Fh and one at 1030h, a request for 20h gets 1010h,
// since 1030h - 1010h is just enough.
std::optional<uint16_t> DosMemoryBlocks::Allocate(uint16_t paragraphs) {
  uint32_t gap = first_;
  for (const auto& [segment, size] : blocks_) {
    if (segment - gap >= paragraphs) break;
    gap = uint32_t{segment} + size;
  }
  if (gap + paragraphs > end_) return std::nullopt;
  blocks_[static_cast<uint16_t>(gap)] = paragraphs;
  return static_cast<uint16_t>(gap);
}

bool DosMemoryBlocks::Take(uint16_t segment, uint16_t paragraphs) {
  if (segment < first_ || uint32_t{segment} + paragraphs > GapEndAfter(segment)) return false;
  // The block before may start at `segment` itself, which GapEndAfter skips, so the overlap check
  // below catches that too.
  const auto after = blocks_.upper_bound(segment);
  if (after != blocks_.begin()) {
    const auto& [before, size] = *std::prev(after);
    if (uint32_t{before} + size > segment) return false;
  }
  blocks_[segment] = paragraphs;
  return true;
}

bool DosMemoryBlocks::Free(uint16_t segment) {
  // Only a block's first segment frees it; erasing the entry is enough to join the space with the
  // gaps beside it.
  return blocks_.erase(segment) == 1;
}

DosMemoryBlocks::Resized DosMemoryBlocks::Resize(uint16_t segment, uint16_t paragraphs) {
  const auto block = blocks_.find(segment);
  if (block == blocks_.end()) return Resized::kNoSuchBlock;
  // The limit counts the paragraphs the block already has, so shrinking passes.
  if (paragraphs > LargestResize(segment)) return Resized::kTooLarge;
  block->second = paragraphs;
  return Resized::kDone;
}

uint16_t DosMemoryBlocks::LargestFree() const {
  uint32_t gap = first_;
  uint32_t largest = 0;
  for (const auto& [segment, size] : blocks_) {
    largest = std::max(largest, segment - gap);
    gap = uint32_t{segment} + size;
  }
  // The space after the last block has no entry to end it, so the loop misses it.
  largest = std::max(largest, end_ > gap ? end_ - gap : 0u);
  return static_cast<uint16_t>(largest);
}

uint16_t DosMemoryBlocks::LargestResize(uint16_t segment) const {
  return static_cast<uint16_t>(GapEndAfter(segment) - segment);
}

uint16_t DosMemoryBlocks::GapEndAfter(uint16_t segment) const {
  const auto next = blocks_.upper_bound(segment);
  return next == blocks_.end() ? end_ : next->first;
}

}  // namespace kronvel::dos
