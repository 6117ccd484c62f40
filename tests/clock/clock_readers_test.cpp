// SPDX-License-Identifier: MIT
#include "clock/clock_readers.h"

#include <gtest/gtest.h>

#include <ostream>

#include "clock_printers.h"
#include "pc/services.h"
#include "recording_pc.h"
#include "service_script.h"

namespace kronvel {
namespace {

// Records start with values no source delivers, so a field the reader forgets
// to fill shows.
constexpr ClockDate kStaleDate{7777, 77, 77};
// The 77 in the last field matters for GetBiosTime too: its rows expect 0 there, so leaving the
// field untouched fails.
constexpr ClockTime kStaleTime{77, 77, 77, 77};

// The registers the scripted BIOS call answers with, and the date that must come out of them.
struct BiosDateCase {
  Regs returned;
  ClockDate expected;
};

// Prints the raw registers, because they tell the rows apart: the first and the last row expect
// the same date and differ only in carry.
void PrintTo(const BiosDateCase& c, std::ostream* os) {
  *os << CxDxText(c.returned);
}

class GetBiosDateMapping : public testing::TestWithParam<BiosDateCase> {};

// Each byte is decoded as high digit times 10 plus low digit, and the year is century times 100
// plus year: 0x19 and 0x99 give 19 * 100 + 99 = 1999.
TEST_P(GetBiosDateMapping, DecodesCenturyYearMonthAndDay) {
  RecordingPc pc;
  // The answer has to be queued before GetBiosDate runs, since the reader makes its interrupt call
  // during that run.
  pc.queueIntr(kBiosTimeVector, bios::kReadRtcDate, GetParam().returned);
  ClockDate date = kStaleDate;
  GetBiosDate(pc, date);
  EXPECT_EQ(date, GetParam().expected);
  // Checks the request side as well: one call, carrying just the function number.
  EXPECT_EQ(ExpectSingleCall(pc, kBiosTimeVector, bios::kReadRtcDate).regsIn,
            FunctionOnly(bios::kReadRtcDate));
}

// Takes its argument by value, so the flag is set on a copy and the register bytes stay as given.
Regs WithCarry(Regs r) {
  r.carry = true;
  return r;
}

// Digits above 9 are not refused but go through the same sum. 0x1A is 1 * 10 + 10 = 20, hence
// 1920; 0xFF is 15 * 10 + 15 = 165, so the year becomes 165 * 100 + 165 = 16665.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetBiosDateMapping,
    testing::Values(BiosDateCase{ByteRegs(0x19, 0x99, 0x12, 0x31), {1999, 12, 31}},
                    BiosDateCase{ByteRegs(0x20, 0x00, 0x01, 0x01), {2000, 1, 1}},
                    BiosDateCase{ByteRegs(0x20, 0x04, 0x02, 0x29), {2004, 2, 29}},
                    // An empty century byte leaves a two-digit year.
                    BiosDateCase{ByteRegs(0x00, 0x99, 0x12, 0x31), {99, 12, 31}},
                    BiosDateCase{ByteRegs(0x19, 0x1A, 0x01, 0x01), {1920, 1, 1}},
                    BiosDateCase{ByteRegs(0xFF, 0xFF, 0xFF, 0xFF), {16665, 165, 165}},
                    // A clock that is not running: the carry flag is not examined.
                    BiosDateCase{WithCarry(ByteRegs(0x19, 0x99, 0x12, 0x31)), {1999, 12, 31}}));

// The answer holds the hour in CH, the minute in CL and the second in DH; DL must leave no trace
// in the expected time.
struct BiosTimeCase {
  Regs returned;
  ClockTime expected;
};

void PrintTo(const BiosTimeCase& c, std::ostream* os) {
  *os << CxDxText(c.returned);
}

class GetBiosTimeMapping : public testing::TestWithParam<BiosTimeCase> {};

// Starting from the stale time shows that the hundredths are actively set to 0 and not merely left
// alone.
TEST_P(GetBiosTimeMapping, DecodesHourMinuteSecondAndHasNoHundredths) {
  RecordingPc pc;
  pc.queueIntr(kBiosTimeVector, bios::kReadRtcTime, GetParam().returned);
  ClockTime time = kStaleTime;
  GetBiosTime(pc, time);
  EXPECT_EQ(time, GetParam().expected);
  EXPECT_EQ(ExpectSingleCall(pc, kBiosTimeVector, bios::kReadRtcTime).regsIn,
            FunctionOnly(bios::kReadRtcTime));
}

// 0xA0 decodes to 10 * 10 + 0 = 100 and 0x60 to 60, so minutes and seconds out of range reach the
// caller unchecked. The carry row decodes like the others.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetBiosTimeMapping,
    testing::Values(BiosTimeCase{ByteRegs(0x23, 0x59, 0x50, 0x00), {23, 59, 50, 0}},
                    BiosTimeCase{ByteRegs(0x00, 0x00, 0x00, 0x00), {0, 0, 0, 0}},
                    // DL, the daylight-saving flag, never becomes hundredths.
                    BiosTimeCase{ByteRegs(0x12, 0x34, 0x56, 0x01), {12, 34, 56, 0}},
                    BiosTimeCase{ByteRegs(0x12, 0x34, 0x56, 0x99), {12, 34, 56, 0}},
                    BiosTimeCase{ByteRegs(0xFF, 0xA0, 0x60, 0x00), {165, 100, 60, 0}},
                    BiosTimeCase{WithCarry(ByteRegs(0x01, 0x02, 0x03, 0x00)), {1, 2, 3, 0}}));

// Lays out a DOS date answer: the year is one 16-bit number in CX, not a century byte and a year
// byte as in the BIOS answer, and the weekday sits in AL.
Regs DosDate(uint16_t year, uint8_t month, uint8_t day, uint8_t weekday) {
  Regs r;
  r.cx = year;
  r.setDh(month);
  r.setDl(day);
  r.setAl(weekday);
  return r;
}

struct DosDateCase {
  Regs returned;
  ClockDate expected;
};

// Delegates to the ClockDate printer, which writes decimal: the row with year 0x1999 appears as
// 6553-18-49.
void PrintTo(const DosDateCase& c, std::ostream* os) {
  PrintTo(c.expected, os);
}

class GetDosDateMapping : public testing::TestWithParam<DosDateCase> {};

// The weekday differs between rows but has no counterpart in the expected date, so only year,
// month and day are compared.
TEST_P(GetDosDateMapping, StoresThePlainNumbersAndDropsTheWeekday) {
  RecordingPc pc;
  pc.queueIntr(kDosVector, dos::kGetDate, GetParam().returned);
  ClockDate date = kStaleDate;
  GetDosDate(pc, date);
  EXPECT_EQ(date, GetParam().expected);
  EXPECT_EQ(ExpectSingleCall(pc, kDosVector, dos::kGetDate).regsIn, FunctionOnly(dos::kGetDate));
}

// The last row shows that the full width of every field is kept: 0xFFFF stays 65535 and 255 is
// neither clamped nor refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetDosDateMapping,
    testing::Values(DosDateCase{DosDate(1999, 12, 31, 5), {1999, 12, 31}},
                    DosDateCase{DosDate(2000, 2, 29, 2), {2000, 2, 29}},
                    DosDateCase{DosDate(1980, 1, 1, 2), {1980, 1, 1}},
                    // Plain numbers: 0x12 is month 18, not December.
                    DosDateCase{DosDate(0x1999, 0x12, 0x31, 0), {0x1999, 18, 49}},
                    DosDateCase{DosDate(0xFFFF, 255, 255, 6), {0xFFFF, 255, 255}}));

// Unlike the BIOS answer, DL here carries hundredths that must arrive in the result.
struct DosTimeCase {
  Regs returned;
  ClockTime expected;
};

void PrintTo(const DosTimeCase& c, std::ostream* os) {
  PrintTo(c.expected, os);
}

class GetDosTimeMapping : public testing::TestWithParam<DosTimeCase> {};

// No decoding may take place, so the expected fields equal the returned CH, CL, DH and DL one for
// one.
TEST_P(GetDosTimeMapping, StoresAllFourBytesUnchanged) {
  RecordingPc pc;
  pc.queueIntr(kDosVector, dos::kGetTime, GetParam().returned);
  ClockTime time = kStaleTime;
  GetDosTime(pc, time);
  EXPECT_EQ(time, GetParam().expected);
  EXPECT_EQ(ExpectSingleCall(pc, kDosVector, dos::kGetTime).regsIn, FunctionOnly(dos::kGetTime));
}

// The last row would tell a BCD decode apart: 0x23 must stay 35 and not turn into 23, just as 0x10
// stays 16.
INSTANTIATE_TEST_SUITE_P(Rows, GetDosTimeMapping,
                         testing::Values(DosTimeCase{ByteRegs(12, 34, 56, 78), {12, 34, 56, 78}},
                                         DosTimeCase{ByteRegs(23, 59, 59, 99), {23, 59, 59, 99}},
                                         DosTimeCase{ByteRegs(0, 0, 0, 0), {0, 0, 0, 0}},
                                         DosTimeCase{ByteRegs(0x23, 0x59, 0x50, 0x10),
                                                     {0x23, 0x59, 0x50, 0x10}}));

}  // namespace
}  // namespace kronvel
