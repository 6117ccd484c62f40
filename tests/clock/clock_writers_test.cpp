// SPDX-License-Identifier: MIT
#include "clock/clock_writers.h"

#include <gtest/gtest.h>

#include <ostream>

#include "clock_printers.h"
#include "pc/services.h"
#include "recording_pc.h"
#include "service_script.h"

namespace kronvel {
namespace {

// What a set service leaves in AL, to see that the routine hands it back.
constexpr uint8_t kServiceAl = 0x5A;

// Scripts a set service that changes AL alone. The lambda captures the value by copy, because it
// runs later, when this function has already returned.
void AnswerAl(RecordingPc& pc, uint8_t vector, uint8_t function, uint8_t al) {
  pc.onIntr(vector, function, [al](Regs& r) { r.setAl(al); });
}

// Builds the registers a setter is expected to pass: the row's data plus the function number in
// AH. The row itself is not changed, as r is a copy.
Regs Call(uint8_t function, Regs r) {
  r.setAh(function);
  return r;
}

// A date and the registers SetBiosDate must put into the interrupt for it.
struct BiosDateCase {
  ClockDate date;
  Regs passed;  // CH century, CL year, DH month, DL day
};

void PrintTo(const BiosDateCase& c, std::ostream* os) {
  PrintTo(c.date, os);
}

class SetBiosDateMapping : public testing::TestWithParam<BiosDateCase> {};

// Two things are checked: the registers going in, and that the AL left by the service comes back
// as the result. The arbitrary AL value can't be mistaken for a fixed success code.
TEST_P(SetBiosDateMapping, PassesCenturyAndYearInBcd) {
  RecordingPc pc;
  AnswerAl(pc, kBiosTimeVector, bios::kSetRtcDate, kServiceAl);
  EXPECT_EQ(SetBiosDate(pc, GetParam().date), kServiceAl);
  EXPECT_EQ(ExpectSingleCall(pc, kBiosTimeVector, bios::kSetRtcDate).regsIn,
            Call(bios::kSetRtcDate, GetParam().passed));
}

// The century byte is 0x19 for the years below 2000 and 0x20 from 2000 on, and the year byte
// encodes what remains, tens in the high half. For 2100 the rest is 100, giving 10 * 16 + 0 =
// 0xA0; for 2160 it is 160, and 16 * 16 = 256 wraps to 0x00. For 1899 the rest is -1, which is 255
// as a byte: 25 * 16 + 5 = 405, less 256 is 149, or 0x95. Month and day are encoded the same way
// without a range check.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetBiosDateMapping,
    testing::Values(BiosDateCase{{1999, 12, 31}, ByteRegs(0x19, 0x99, 0x12, 0x31)},
                    BiosDateCase{{2000, 2, 28}, ByteRegs(0x20, 0x00, 0x02, 0x28)},
                    BiosDateCase{{2004, 2, 28}, ByteRegs(0x20, 0x04, 0x02, 0x28)},
                    BiosDateCase{{1980, 1, 1}, ByteRegs(0x19, 0x80, 0x01, 0x01)},
                    BiosDateCase{{2099, 12, 31}, ByteRegs(0x20, 0x99, 0x12, 0x31)},
                    // Outside 1900 to 2099 the year byte is the difference modulo 256.
                    BiosDateCase{{2100, 1, 1}, ByteRegs(0x20, 0xA0, 0x01, 0x01)},
                    BiosDateCase{{2160, 1, 1}, ByteRegs(0x20, 0x00, 0x01, 0x01)},
                    BiosDateCase{{1899, 12, 31}, ByteRegs(0x19, 0x95, 0x12, 0x31)},
                    BiosDateCase{{0, 1, 1}, ByteRegs(0x19, 0xE8, 0x01, 0x01)},
                    BiosDateCase{{2000, 13, 32}, ByteRegs(0x20, 0x00, 0x13, 0x32)},
                    BiosDateCase{{2000, 100, 255}, ByteRegs(0x20, 0x00, 0xA0, 0x95)}));

// The expected registers have no place for hundredths; DL holds the standard-time flag instead.
struct BiosTimeCase {
  ClockTime time;
  Regs passed;
};

void PrintTo(const BiosTimeCase& c, std::ostream* os) {
  PrintTo(c.time, os);
}

class SetBiosTimeMapping : public testing::TestWithParam<BiosTimeCase> {};

// The clock time has a field the BIOS call cannot carry, so rows differing only in hundredths must
// pass identical registers.
TEST_P(SetBiosTimeMapping, PassesBcdTimeAsStandardTime) {
  RecordingPc pc;
  AnswerAl(pc, kBiosTimeVector, bios::kSetRtcTime, kServiceAl);
  EXPECT_EQ(SetBiosTime(pc, GetParam().time), kServiceAl);
  EXPECT_EQ(ExpectSingleCall(pc, kBiosTimeVector, bios::kSetRtcTime).regsIn,
            Call(bios::kSetRtcTime, GetParam().passed));
}

// The first two rows differ only in hundredths, 0 and 37, and pass the same bytes. In the last row
// 159 becomes 15 * 16 + 9 = 249, or 0xF9, while 255 overflows the byte and leaves 0x95.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetBiosTimeMapping,
    testing::Values(BiosTimeCase{{23, 59, 50, 0}, ByteRegs(0x23, 0x59, 0x50, bios::kStandardTime)},
                    BiosTimeCase{{23, 59, 50, 37}, ByteRegs(0x23, 0x59, 0x50, bios::kStandardTime)},
                    BiosTimeCase{{0, 0, 0, 99}, ByteRegs(0x00, 0x00, 0x00, bios::kStandardTime)},
                    BiosTimeCase{{24, 60, 60, 0}, ByteRegs(0x24, 0x60, 0x60, bios::kStandardTime)},
                    BiosTimeCase{{100, 159, 255, 0},
                                 ByteRegs(0xA0, 0xF9, 0x95, bios::kStandardTime)}));

// Here the year fills CX as one number. AH is left to Call, which adds the function number.
Regs DosDateRegs(uint16_t year, uint8_t month, uint8_t day) {
  Regs r;
  r.cx = year;
  r.setDh(month);
  r.setDl(day);
  return r;
}

struct DosDateCase {
  ClockDate date;
  Regs passed;
};

void PrintTo(const DosDateCase& c, std::ostream* os) {
  PrintTo(c.date, os);
}

class SetDosDateMapping : public testing::TestWithParam<DosDateCase> {};

// The scripted service accepts whatever it gets, so this covers what is passed and not whether DOS
// would take the date.
TEST_P(SetDosDateMapping, PassesPlainNumbers) {
  RecordingPc pc;
  AnswerAl(pc, kDosVector, dos::kSetDate, dos::kAccepted);
  EXPECT_EQ(SetDosDate(pc, GetParam().date), dos::kAccepted);
  EXPECT_EQ(ExpectSingleCall(pc, kDosVector, dos::kSetDate).regsIn,
            Call(dos::kSetDate, GetParam().passed));
}

// Month 13 and day 0 go through unchanged: judging the date is left to the service.
INSTANTIATE_TEST_SUITE_P(Rows, SetDosDateMapping,
                         testing::Values(DosDateCase{{2000, 2, 29}, DosDateRegs(2000, 2, 29)},
                                         DosDateCase{{1999, 12, 31}, DosDateRegs(1999, 12, 31)},
                                         DosDateCase{{2107, 13, 0}, DosDateRegs(2107, 13, 0)}));

struct DosTimeCase {
  ClockTime time;
  Regs passed;
};

void PrintTo(const DosTimeCase& c, std::ostream* os) {
  PrintTo(c.time, os);
}

class SetDosTimeMapping : public testing::TestWithParam<DosTimeCase> {};

// The expected DL is 0 in every row, whatever hundredths the given time has.
TEST_P(SetDosTimeMapping, PassesPlainNumbersOnAWholeSecond) {
  RecordingPc pc;
  AnswerAl(pc, kDosVector, dos::kSetTime, dos::kAccepted);
  EXPECT_EQ(SetDosTime(pc, GetParam().time), dos::kAccepted);
  EXPECT_EQ(ExpectSingleCall(pc, kDosVector, dos::kSetTime).regsIn,
            Call(dos::kSetTime, GetParam().passed));
}

// Hundredths are cut off, not rounded: 12:34:56.99 sets second 56, not 57.
INSTANTIATE_TEST_SUITE_P(Rows, SetDosTimeMapping,
                         testing::Values(DosTimeCase{{23, 59, 50, 37}, ByteRegs(23, 59, 50, 0)},
                                         DosTimeCase{{0, 0, 0, 0}, ByteRegs(0, 0, 0, 0)},
                                         DosTimeCase{{12, 34, 56, 99}, ByteRegs(12, 34, 56, 0)},
                                         DosTimeCase{{24, 60, 60, 0}, ByteRegs(24, 60, 60, 0)}));

// A refusal comes back as the result and nothing else happens.
TEST(DosSetters, HandBackARefusalAndCallNothingMore) {
  // Both refusals are scripted, so they do not depend on the recorder judging the values; the
  // dates and times below are merely fitting examples.
  RecordingPc pc;
  AnswerAl(pc, kDosVector, dos::kSetDate, dos::kRejected);
  AnswerAl(pc, kDosVector, dos::kSetTime, dos::kRejected);
  EXPECT_EQ(SetDosDate(pc, {2000, 2, 30}), dos::kRejected);
  EXPECT_EQ(SetDosTime(pc, {25, 0, 0, 0}), dos::kRejected);
  // The summary lists the calls in order, so a retry, a read-back or a fallback to the BIOS would
  // show up as an extra entry.
  EXPECT_EQ(pc.summary(), "int 21h/2Bh int 21h/2Dh");
}

// The DOS answer in plain numbers, and the BCD registers that must then go to the BIOS.
struct SyncCase {
  Regs dosTime;  // CH hour, CL minute, DH second, DL hundredths
  Regs passed;
};

// Rebuilds a ClockTime from the four bytes so that a row prints as a time, such as 12:34:56.78.
void PrintTo(const SyncCase& c, std::ostream* os) {
  PrintTo(ClockTime{c.dosTime.ch(), c.dosTime.cl(), c.dosTime.dh(), c.dosTime.dl()}, os);
}

class SyncRtcTimeFromDosMapping : public testing::TestWithParam<SyncCase> {};

// Only the DOS read needs a queued answer, as its registers feed the second call; no result of the
// set call is checked.
TEST_P(SyncRtcTimeFromDosMapping, ReadsTheDosTimeAndSetsItInBcdWithoutHundredths) {
  RecordingPc pc;
  pc.queueIntr(kDosVector, dos::kGetTime, GetParam().dosTime);
  SyncRtcTimeFromDos(pc);

  EXPECT_EQ(pc.summary(), "int 21h/2Ch int 1Ah/03h");
  const auto calls = pc.interrupts();
  // Fatal, because the indexing below needs both entries to exist.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].regsIn, FunctionOnly(dos::kGetTime));
  // DL changes meaning between the two calls: hundredths in the DOS answer, the daylight-saving
  // flag in the BIOS request. It must therefore be replaced and not copied along.
  EXPECT_EQ(calls[1].regsIn, Call(bios::kSetRtcTime, GetParam().passed));
}

// In the first row 12, 34 and 56 become 0x12, 0x34 and 0x56, and the 78 hundredths become 0x00.
// The second row shows that 99 hundredths do not carry into the next second.
INSTANTIATE_TEST_SUITE_P(
    Rows, SyncRtcTimeFromDosMapping,
    testing::Values(SyncCase{ByteRegs(12, 34, 56, 78), ByteRegs(0x12, 0x34, 0x56, 0x00)},
                    SyncCase{ByteRegs(23, 59, 59, 99), ByteRegs(0x23, 0x59, 0x59, 0x00)},
                    SyncCase{ByteRegs(0, 0, 0, 0), ByteRegs(0x00, 0x00, 0x00, 0x00)}));

}  // namespace
}  // namespace kronvel
