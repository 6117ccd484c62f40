// SPDX-License-Identifier: MIT
#include "emulated/cpu/dos_memory_blocks.h"

#include <gtest/gtest.h>

namespace kronvel::dos {
namespace {

TEST(DosMemoryBlocks, AllocatesFirstFitResizesInPlaceAndFrees) {
  DosMemoryBlocks blocks(0x100, 0x1000);
  ASSERT_TRUE(blocks.Take(0x100, 0x200));
  EXPECT_EQ(blocks.Allocate(0x100), 0x300);
  EXPECT_EQ(blocks.Allocate(0x100), 0x400);
  EXPECT_TRUE(blocks.Free(0x300));
  EXPECT_FALSE(blocks.Free(0x300));
  EXPECT_EQ(blocks.Allocate(0x80), 0x300);  // the first gap that holds it
  EXPECT_EQ(blocks.LargestFree(), 0x1000 - 0x500);
  EXPECT_EQ(blocks.Allocate(0x1000), std::nullopt);
  // The program's block grows only to the next block.
  EXPECT_EQ(blocks.Resize(0x100, 0x300), DosMemoryBlocks::Resized::kTooLarge);
  EXPECT_EQ(blocks.LargestResize(0x100), 0x200);
  EXPECT_EQ(blocks.Resize(0x100, 0x100), DosMemoryBlocks::Resized::kDone);
  EXPECT_EQ(blocks.Allocate(0x100), 0x200);
  EXPECT_EQ(blocks.Resize(0x123, 0x10), DosMemoryBlocks::Resized::kNoSuchBlock);
}

}  // namespace
}  // namespace kronvel::dos
