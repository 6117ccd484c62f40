// SPDX-License-Identifier: MIT
#include "clock/rtc_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pc/rtc_registers.h"
#include "recording_pc.h"

namespace kronvel {
namespace {

// Register A with its divider bits as a running clock has them, with and
// without the update-in-progress flag.
constexpr uint8_t kRegAIdle = 0x26;
// 26h with the flag added is A6h, the byte that kBusyPoll shows being read.
constexpr uint8_t kRegABusy = kRegAIdle | rtc::kRegAUpdateInProgress;

// With interrupts off, no handler can move the index port between the select and the read. The
// closing sti lets pending interrupts in before the next poll.
const std::string kBusyPoll = "nop*3 cli out 70h=0Ah nop*3 in 71h=A6h sti";
// The same poll without the closing sti, so the access that follows still runs with interrupts
// off.
const std::string kIdlePoll = "nop*3 cli out 70h=0Ah nop*3 in 71h=26h";
// Counts single ops, not words of the summary: 3 nops, cli, out, 3 nops, in and sti make 10. These
// counts must change together with the two texts above.
constexpr std::size_t kOpsPerBusyPoll = 10;
constexpr std::size_t kOpsPerIdlePoll = 9;

// Takes the next `count` ops off the front of `rest` and summarises them.
std::string Take(std::span<const PcOp>& rest, std::size_t count) {
  // Asking a span for more than it holds is undefined, so the count is clamped. A trace that ends
  // early gives a shorter text and fails the comparison instead.
  const std::string text = Summarize(rest.first(std::min(count, rest.size())));
  rest = rest.subspan(std::min(count, rest.size()));
  return text;
}

using PortWrite = std::pair<uint16_t, uint8_t>;

// Every port write as (port, byte), in order.
std::vector<PortWrite> PortWrites(const RecordingPc& pc) {
  std::vector<PortWrite> writes;
  for (const PcOp& op : pc.ops(OpKind::kOut)) writes.emplace_back(op.port, op.value);
  return writes;
}

// A machine whose register A reports an update for the first `busyPolls`
// polls and then none, or for ever when `clears` is false.
void ScriptUpdate(RecordingPc& pc, int busyPolls, bool clears) {
  // Queue exactly one byte for each expected poll. The access that follows uses the same data
  // port, and a byte left over would be read in place of register D.
  pc.queueIn(kRtcDataPort, kRegABusy, static_cast<std::size_t>(busyPolls));
  if (clears) pc.queueIn(kRtcDataPort, {kRegAIdle});
  // Answers once the queue is used up, so a poll too many sees the same final state and shows up
  // as extra ops in the trace.
  pc.cmos[rtc::kRegA] = clears ? kRegAIdle : kRegABusy;
}

struct WaitCase {
  const char* name;
  int busyPolls;
  // When false, busyPolls must equal the poll limit, because the test expects exactly that many
  // polls before the access.
  bool clears;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

// In the last-poll row, 16383 busy polls and one idle poll make 16384, the last poll that can
// still find the clock idle.
const WaitCase kWaitCases[] = {
    {"ClearAtOnce", 0, true},
    {"ClearAfterOnePoll", 1, true},
    {"ClearAfterAFewPolls", 3, true},
    // The bound itself, not the code's name for it: 16384 polls.
    {"ClearAtTheLastPoll", 16383, true},
    {"NeverClear", 16384, false},
};

enum class Access { kRead, kWrite };

void PrintTo(Access a, std::ostream* os) {
  *os << (a == Access::kRead ? "read" : "write");
}

class RtcUpdateWait : public testing::TestWithParam<std::tuple<Access, WaitCase>> {};

// The wait: one CLI, then each busy poll re-enables interrupts; the first idle
// poll leaves them disabled for the access. After 16384 busy polls the access
// goes ahead all the same, with interrupts enabled by the last poll.
TEST_P(RtcUpdateWait, PollsRegisterAThenAccessesTheRegister) {
  const auto [access, wait] = GetParam();
  RecordingPc pc;
  pc.cmos[rtc::kRegD] = 0x80;
  ScriptUpdate(pc, wait.busyPolls, wait.clears);

  std::string expectedAccess;
  if (access == Access::kRead) {
    EXPECT_EQ(ReadRtcRegister(pc, rtc::kRegD), 80);
    // The sti comes after the data byte, so once the wait has ended idle, the select and the
    // transfer cannot be interrupted.
    expectedAccess = "out 70h=0Dh jmp*2 in 71h=80h jmp*2 sti";
  } else {
    WriteRtcRegister(pc, rtc::kCentury, 20);
    expectedAccess = "out 70h=32h jmp*2 out 71h=20h jmp*2 sti";
  }

  std::span<const PcOp> rest = pc.trace();
  ASSERT_EQ(Take(rest, 1), "cli");
  for (int poll = 0; poll < wait.busyPolls; ++poll) {
    // Stops at the first mismatch: the trace is cut by fixed op counts, so one odd poll would
    // misalign all later ones and report thousands of failures.
    ASSERT_EQ(Take(rest, kOpsPerBusyPoll), kBusyPoll) << "poll " << poll;
  }
  if (wait.clears) {
    ASSERT_EQ(Take(rest, kOpsPerIdlePoll), kIdlePoll);
  }
  // The access reads the same in the summary whether interrupts were on or off, so the flag is
  // taken from its first op, the index select. The empty check keeps front() off an empty span.
  const bool enabledDuringAccess = !rest.empty() && rest.front().interruptsEnabled;
  EXPECT_EQ(Summarize(rest), expectedAccess);
  EXPECT_EQ(enabledDuringAccess, !wait.clears);
  EXPECT_TRUE(pc.interruptsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, RtcUpdateWait,
                         testing::Combine(testing::Values(Access::kRead, Access::kWrite),
                                          testing::ValuesIn(kWaitCases)),
                         [](const auto& info) {
                           // Gives names such as ReadNeverClear. GoogleTest needs them unique and
                           // free of spaces, which the names in kWaitCases must respect.
                           return std::string(std::get<0>(info.param) == Access::kRead ? "Read"
                                                                                       : "Write") +
                                  std::get<1>(info.param).name;
                         });

struct ReadCase {
  const char* name;
  // As passed to the routine, so it may carry the NMI bit as well.
  uint8_t index;
  uint8_t raw;
  uint8_t value;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadRtcRegisterCase : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRtcRegisterCase, SelectsTheIndexUnchangedAndDecodesTheByte) {
  const ReadCase c = GetParam();
  RecordingPc pc;
  // The mask finds the plain cell for an index that carries the NMI bit, while the port check
  // below still expects the index with that bit.
  pc.cmos[c.index & rtc::kIndexMask] = c.raw;
  EXPECT_EQ(ReadRtcRegister(pc, c.index), c.value);

  // A single select of register A means the wait ended on its first poll. No write to the data
  // port may appear, since a read must not change the clock.
  EXPECT_EQ(PortWrites(pc),
            (std::vector<PortWrite>{{kRtcIndexPort, rtc::kRegA}, {kRtcIndexPort, c.index}}));
}

// Decoding is high nibble times ten plus low nibble, with no validity check: FFh gives 15 * 10 +
// 15 = 165. In the PM row the flag in bit 7 is not split off, so 92h gives 92 and not 12.
INSTANTIATE_TEST_SUITE_P(
    Registers, ReadRtcRegisterCase,
    testing::Values(
        ReadCase{"Seconds", rtc::kSeconds, 0x59, 59}, ReadCase{"Minutes", rtc::kMinutes, 0x07, 7},
        ReadCase{"Hours", rtc::kHours, 0x23, 23},
        ReadCase{"HoursPmOf12HourForm", rtc::kHours, 0x92, 92},
        ReadCase{"Day", rtc::kDayOfMonth, 0x31, 31}, ReadCase{"Month", rtc::kMonth, 0x12, 12},
        ReadCase{"Year", rtc::kYear, 0x99, 99}, ReadCase{"YearNotBcd", rtc::kYear, 0xFF, 165},
        ReadCase{"Century", rtc::kCentury, 0x19, 19}, ReadCase{"RegisterD", rtc::kRegD, 0x80, 80},
        ReadCase{"RegisterAItself", rtc::kRegA, 0x26, 26},
        ReadCase{"IndexWithNmiBitIsNotMasked", rtc::kIndexNmiMask | rtc::kRegD, 0x80, 80}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  uint8_t index;
  uint8_t value;
  // The tens go in the high nibble and the result is cut to a byte: 123 gives 12 * 16 + 3 = C3h,
  // and 255 gives 25 * 16 + 5 = 195h, stored as 95h.
  uint8_t stored;
};

// The unary plus widens the bytes to int; streamed as they are, they would print as characters.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << "register " << std::uppercase << std::hex << +c.index << "h := " << std::dec << +c.value;
}

class WriteRtcRegisterCase : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteRtcRegisterCase, SelectsTheIndexAndWritesTheEncodedValue) {
  const WriteCase c = GetParam();
  RecordingPc pc;
  WriteRtcRegister(pc, c.index, c.value);

  EXPECT_EQ(PortWrites(pc),
            (std::vector<PortWrite>{
                {kRtcIndexPort, rtc::kRegA}, {kRtcIndexPort, c.index}, {kRtcDataPort, c.stored}}));
  // The cell is looked up without a mask, so the rows must use plain indexes without the NMI bit.
  EXPECT_EQ(pc.cmos[c.index], c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Values, WriteRtcRegisterCase,
    testing::Values(WriteCase{rtc::kCentury, 20, 0x20}, WriteCase{rtc::kCentury, 19, 0x19},
                    WriteCase{rtc::kCentury, 0, 0x00}, WriteCase{rtc::kCentury, 123, 0xC3},
                    WriteCase{rtc::kCentury, 255, 0x95}, WriteCase{rtc::kSeconds, 59, 0x59}));

TEST(ReadRtcDataPort, PausesFiveNopsAndReadsWithoutSelectingOrMasking) {
  RecordingPc pc;
  pc.cmos[rtc::kRegD] = 0x80;
  pc.out(kRtcIndexPort, rtc::kRegD);
  // Starting with interrupts off makes a stray sti in the routine visible in the last check.
  pc.disableInterrupts();
  // Drops the setup ops, so the summary holds only what the routine itself does.
  pc.clearTrace();

  EXPECT_EQ(ReadRtcDataPort(pc), 80);
  EXPECT_EQ(pc.summary(), "nop*5 in 71h=80h");
  EXPECT_FALSE(pc.interruptsEnabled()) << "the caller's interrupt flag is left alone";
}

TEST(ReadRtcDataPort, ReadsTheRegisterThatTheLastAccessSelected) {
  RecordingPc pc;
  pc.cmos[rtc::kRegD] = 0x80;
  pc.cmos[rtc::kSeconds] = 0x42;

  // The wait selects register A first, but the access then selects D, and that selection stays in
  // the index port.
  ReadRtcRegister(pc, rtc::kRegD);
  EXPECT_EQ(ReadRtcDataPort(pc), 80);

  // Stores 20h and leaves the century selected, so the bare read that follows gets the same byte
  // back and decodes it to 20.
  WriteRtcRegister(pc, rtc::kCentury, 20);
  EXPECT_EQ(ReadRtcDataPort(pc), 20);

  pc.out(kRtcIndexPort, rtc::kSeconds);  // another program selects a register
  EXPECT_EQ(ReadRtcDataPort(pc), 42);
}

TEST(ReadRtcDataPort, DecodesANonBcdByte) {
  RecordingPc pc;
  // The queued byte answers the read in place of a register, so the test needs no select.
  pc.queueIn(kRtcDataPort, {0xFF});
  EXPECT_EQ(ReadRtcDataPort(pc), 165);
}

}  // namespace
}  // namespace kronvel
