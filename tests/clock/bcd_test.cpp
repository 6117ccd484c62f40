// SPDX-License-Identifier: MIT
#include "clock/bcd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace kronvel {
namespace {

// Checks the two BCD conversions against plain arithmetic over whole input ranges, then against
// tables of worked examples. Neither conversion rejects anything: nibbles above 9 still count by
// their value, and numbers too large for two digits wrap. The round-trip test ties both together
// and shows where the wrapping starts.
TEST(BcdToBin, EveryByteDecodesBothNibblesAsTheyAre) {
  for (unsigned b = 0; b <= 0xFF; ++b) {
    const unsigned tens = b / 16;
    const unsigned ones = b % 16;
    EXPECT_EQ(BcdToBin(static_cast<uint8_t>(b)), tens * 10 + ones) << "byte " << b;
  }
}

TEST(BinToBcd, EveryByteEncodesItsTensModulo16) {
  // The counter is wider than a byte; a uint8_t could never pass FFh and the loop would not end.
  for (unsigned v = 0; v <= 0xFF; ++v) {
    const unsigned tensNibble = (v / 10) % 16;
    EXPECT_EQ(BinToBcd(static_cast<uint16_t>(v)), tensNibble * 16 + v % 10) << "value " << v;
  }
}

// For example 256 has low byte 0 and encodes to 00h, just as 0 does.
TEST(BinToBcd, AWideArgumentCountsByItsLowByte) {
  for (unsigned v = 0x100; v <= 0xFFFF; ++v) {
    // ASSERT stops at the first mismatch, where EXPECT could report some 65000 of them.
    ASSERT_EQ(BinToBcd(static_cast<uint16_t>(v)), BinToBcd(static_cast<uint16_t>(v & 0xFF)))
        << "value " << v;
  }
}

TEST(BcdRoundTrip, GivesTheValueBackBelow160AndWrapsAbove) {
  for (unsigned v = 0; v <= 0xFF; ++v) {
    // 160 has 16 tens, which wrap to nibble 0. So 255 encodes as 95h (25 mod 16 is 9) and decodes
    // to 95, which is 255 - 160.
    const unsigned expected = v < 160 ? v : v - 160;
    EXPECT_EQ(BcdToBin(BinToBcd(static_cast<uint16_t>(v))), expected) << "value " << v;
  }
}

struct DecodeCase {
  uint8_t bcd;
  uint8_t value;
};

// The unary plus promotes the byte to int; without it the stream would write a character.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << std::uppercase << std::hex << +c.bcd << "h";
}

class BcdToBinExample : public testing::TestWithParam<DecodeCase> {};

TEST_P(BcdToBinExample, Decodes) {
  EXPECT_EQ(BcdToBin(GetParam().bcd), GetParam().value);
}

// Invalid digits carry into the tens: 1Fh is 1 * 10 + 15 = 25, and FFh is 15 * 10 + 15 = 165, the
// largest result.
INSTANTIATE_TEST_SUITE_P(Examples, BcdToBinExample,
                         testing::Values(DecodeCase{0x00, 0}, DecodeCase{0x09, 9},
                                         DecodeCase{0x10, 10}, DecodeCase{0x59, 59},
                                         DecodeCase{0x99, 99}, DecodeCase{0x0A, 10},
                                         DecodeCase{0x1A, 20}, DecodeCase{0x1F, 25},
                                         DecodeCase{0x7F, 85}, DecodeCase{0x80, 80},
                                         DecodeCase{0x9A, 100}, DecodeCase{0xA0, 100},
                                         DecodeCase{0xF9, 159}, DecodeCase{0xFF, 165}));

struct EncodeCase {
  uint16_t value;
  uint8_t bcd;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
  *os << c.value;
}

class BinToBcdExample : public testing::TestWithParam<EncodeCase> {};

TEST_P(BinToBcdExample, Encodes) {
  EXPECT_EQ(BinToBcd(GetParam().value), GetParam().bcd);
}

// 123 has 12 tens, nibble C, and gives C3h; 199 has 19, which wraps to 3, and gives 39h.
INSTANTIATE_TEST_SUITE_P(Examples, BinToBcdExample,
                         testing::Values(EncodeCase{0, 0x00}, EncodeCase{9, 0x09},
                                         EncodeCase{10, 0x10}, EncodeCase{59, 0x59},
                                         EncodeCase{99, 0x99}, EncodeCase{100, 0xA0},
                                         EncodeCase{123, 0xC3}, EncodeCase{159, 0xF9},
                                         EncodeCase{160, 0x00}, EncodeCase{199, 0x39},
                                         EncodeCase{255, 0x95}, EncodeCase{256, 0x00},
                                         EncodeCase{0xFFFF, 0x95}));

}  // namespace
}  // namespace kronvel
