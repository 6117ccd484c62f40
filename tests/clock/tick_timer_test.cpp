// SPDX-License-Identifier: MIT
#include "clock/tick_timer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "clock/bcd.h"
#include "clock/clock_types.h"
#include "clock_printers.h"
#include "pc/services.h"
#include "recording_pc.h"
#include "service_script.h"

namespace kronvel {
namespace {

constexpr uint32_t kDay = bios::kTicksPerDay;

// How a BIOS reports midnight in AL of function 00h.
enum class Report { kFlag, kCount };

void PrintTo(Report r, std::ostream* os) {
  *os << (r == Report::kFlag ? "flag" : "count");
}

// The BIOS tick count, the RTC's registers behind the ports and the BIOS, and
// the DOS calendar, as the accumulator meets them. The BIOS counts the
// midnights since the count was last read and reports them to whoever reads it
// next. Setting the DOS date also writes the whole RTC record, as DOS 3.3 and
// later do on an AT: the date and DOS's own time of day, standard time.
class TickMachine {
 public:
  explicit TickMachine(Report report) : report_(report) {
    pc.cmos[rtc::kRegB] = rtc::kRegBPowerOn | rtc::kRegBDaylightSaving;
    SetRtcDate(ByteRegs(0x19, 0x99, 0x12, 0x31));
    SetRtcTime(ByteRegs(0x23, 0x59, 0x50, 0x00));
    pc.onIntr(kBiosTimeVector, bios::kReadTickCount, [this](Regs& r) {
      r.cx = static_cast<uint16_t>(count >> 16);
      r.dx = static_cast<uint16_t>(count & 0xFFFF);
      r.setAl(report_ == Report::kCount ? midnights : (midnights != 0 ? 1 : 0));
      midnights = 0;
    });
    pc.onIntr(kBiosTimeVector, bios::kSetTickCount, [this](Regs& r) {
      count = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
      midnights = 0;
    });
    pc.onIntr(kBiosTimeVector, bios::kReadRtcDate, [this](Regs& r) {
      r.carry = rtcStopped;
      if (!rtcStopped) r = RtcDate();
    });
    pc.onIntr(kBiosTimeVector, bios::kSetRtcDate, [this](Regs& r) { SetRtcDate(r); });
    pc.onIntr(kBiosTimeVector, bios::kReadRtcTime, [this](Regs& r) {
      r.carry = rtcStopped;
      if (!rtcStopped) r = RtcTime();
    });
    pc.onIntr(kBiosTimeVector, bios::kSetRtcTime, [this](Regs& r) { SetRtcTime(r); });
    pc.onIntr(kDosVector, dos::kGetDate, [this](Regs& r) {
      r.cx = dosDate.Year;
      r.setDh(dosDate.Month);
      r.setDl(dosDate.Day);
      r.setAl(4);  // a weekday, dropped by the reader
    });
    pc.onIntr(kDosVector, dos::kSetDate, [this](Regs& r) {
      dosDate = ClockDate{r.cx, r.dh(), r.dl()};
      const bool before2000 = r.cx < 2000;
      SetRtcTime(dosTimeBcd);
      SetRtcDate(ByteRegs(BinToBcd(before2000 ? 19 : 20),
                          BinToBcd(static_cast<uint16_t>(r.cx - (before2000 ? 1900 : 2000))),
                          BinToBcd(r.dh()), BinToBcd(r.dl())));
      r.setAl(dos::kAccepted);
    });
  }
  TickMachine(const TickMachine&) = delete;
  TickMachine& operator=(const TickMachine&) = delete;

  void advance(uint32_t ticks) {
    const uint64_t total = uint64_t{count} + ticks;
    midnights = static_cast<uint8_t>(midnights + total / kDay);
    count = static_cast<uint32_t>(total % kDay);
  }
  // Another program reads the count and takes the midnight report.
  void takeReport() { midnights = 0; }

  // The RTC's registers as functions 04h/05h (CH century, CL year, DH month,
  // DL day) and 02h/03h (CH:CL:DH, DL daylight saving) pass them.
  Regs RtcDate() const {
    return ByteRegs(pc.cmos[rtc::kCentury], pc.cmos[rtc::kYear], pc.cmos[rtc::kMonth],
                    pc.cmos[rtc::kDayOfMonth]);
  }
  void SetRtcDate(const Regs& r) {
    pc.cmos[rtc::kCentury] = r.ch();
    pc.cmos[rtc::kYear] = r.cl();
    pc.cmos[rtc::kMonth] = r.dh();
    pc.cmos[rtc::kDayOfMonth] = r.dl();
  }
  Regs RtcTime() const {
    return ByteRegs(pc.cmos[rtc::kHours], pc.cmos[rtc::kMinutes], pc.cmos[rtc::kSeconds],
                    pc.cmos[rtc::kRegB] & rtc::kRegBDaylightSaving);
  }
  void SetRtcTime(const Regs& r) {
    pc.cmos[rtc::kHours] = r.ch();
    pc.cmos[rtc::kMinutes] = r.cl();
    pc.cmos[rtc::kSeconds] = r.dh();
    pc.cmos[rtc::kRegB] = static_cast<uint8_t>((pc.cmos[rtc::kRegB] & ~rtc::kRegBDaylightSaving) |
                                               (r.dl() != 0 ? rtc::kRegBDaylightSaving : 0));
  }

  RecordingPc pc;
  uint32_t count = 0;
  uint8_t midnights = 0;
  ClockDate dosDate{1999, 12, 31};
  Regs dosTimeBcd = ByteRegs(0x10, 0x15, 0x20, 0x00);  // what DOS writes with a date
  bool rtcStopped = false;                             // the BIOS reports the clock not operating

 private:
  Report report_;
};

// Summary of the service calls only.
std::string Calls(const RecordingPc& pc) {
  const auto calls = pc.interrupts();
  return Summarize(calls);
}

struct AccumulateCase {
  const char* name;
  uint32_t markAt;
  std::vector<uint32_t> steps;  // ticks that pass before each accumulating read
  bool reportTakenElsewhere;
  uint32_t ticks;
  uint32_t days;
  int datePasses;  // DOS date settings made on the accumulator's behalf
};

void PrintTo(const AccumulateCase& c, std::ostream* os) {
  *os << c.name;
}

const AccumulateCase kAccumulateCases[] = {
    {"EighteenTicksAddEighteen", 1000, {18}, false, 1018, 0, 0},
    // The whole count enters the delta, not only the low bytes.
    {"LowWordF0To105AddsTwentyOne", 0xF0, {0x15}, false, 0x105, 0, 0},
    {"TwoHundredFiftySixTicksAdd256", 5000, {256}, false, 5256, 0, 0},
    {"ThreeHundredTicksAdd300", 5000, {300}, false, 5300, 0, 0},
    {"AThirtySecondStallAddsItAll", 0xFFF0, {546}, false, 0xFFF0 + 546, 0, 0},
    {"FiveMinutesBetweenSamplesStillAddUp", 0xFFF0, {kDay / 288}, false, 0xFFF0 + kDay / 288, 0, 0},
    // Beyond the bound the rise is a clock set: only the low bytes count,
    // F0h to F7h.
    {"AnHourBetweenSamplesIsAClockSetAndAddsTheLowByteDifference",
     0xFFF0,
     {65543},
     false,
     0xFFF0 + 7,
     0,
     0},
    // F0h to 10h: the difference is taken modulo 256.
    {"AClockSetAcrossALowByteWrapAddsTheDifferenceModulo256",
     0xFFF0,
     {65568},
     false,
     0xFFF0 + 0x20,
     0,
     0},
    {"TenReadsEighteenApartAdd180",
     0x12345,
     {18, 18, 18, 18, 18, 18, 18, 18, 18, 18},
     false,
     0x12345 + 180,
     0,
     0},
    // 16 ticks before midnight, sampled again 18 ticks later at count 2.
    {"MidnightWrapAddsTheRealTicks", kDay - 16, {18}, false, 2, 1, 1},
    {"ADayPassedWithinATestKeepsTicksWithinTheDay",
     kDay - 100,
     {18, 18, 18, 18, 18, 18, 18, 18, 18, 18},
     false,
     80,
     1,
     1},
    {"AWrapWhoseReportSomeoneElseTookCountsButPassesNothingOn", kDay - 16, {18}, true, 2, 1, 0},
    {"ReachingTheEndOfTheDayStaysWithinTheDay", kDay - 18, {18}, false, 0, 1, 1},
};

class TickAccumulation : public testing::TestWithParam<std::tuple<Report, AccumulateCase>> {};

TEST_P(TickAccumulation, AddsTheTicksThatReallyPassed) {
  const auto& [report, c] = GetParam();
  TickMachine m(report);
  m.count = c.markAt;
  TTickTimer timer;
  timer.Mark(m.pc);
  EXPECT_EQ(timer.Ticks, c.markAt);
  for (const uint32_t step : c.steps) {
    m.advance(step);
    if (c.reportTakenElsewhere) m.takeReport();
    timer.Read(m.pc, true);
    EXPECT_LT(timer.Ticks, kDay);
  }
  EXPECT_EQ(timer.Ticks, c.ticks);
  EXPECT_EQ(timer.Days, c.days);
  EXPECT_EQ(timer.LastTicks, m.count);
  EXPECT_EQ(m.pc.calls(kDosVector, dos::kSetDate).size(), static_cast<std::size_t>(c.datePasses));
}

INSTANTIATE_TEST_SUITE_P(Cases, TickAccumulation,
                         testing::Combine(testing::Values(Report::kFlag, Report::kCount),
                                          testing::ValuesIn(kAccumulateCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Report::kFlag
                                                  ? "FlagBios"
                                                  : "CountingBios") +
                                  std::get<1>(info.param).name;
                         });

TEST(TickAccumulation, MidnightsCountedByTheBiosAreWholeDays) {
  TickMachine m(Report::kCount);
  m.count = kDay - 16;
  TTickTimer timer;
  timer.Mark(m.pc);
  m.advance(2 * kDay + 18);
  timer.Read(m.pc, true);
  EXPECT_EQ(timer.Ticks, 2u);
  EXPECT_EQ(timer.Days, 3u);
}

TEST(TickSample, KeepsTheWholeCountAndItsLowWord) {
  TickMachine m(Report::kFlag);
  m.count = 0x12ABCD;
  TTickTimer timer;
  timer.Read(m.pc, false);
  EXPECT_EQ(timer.LastTicks, 0x12ABCDu);
  EXPECT_EQ(timer.LastLow, 0xABCD);
  EXPECT_EQ(Calls(m.pc), "int 1Ah/00h");
  EXPECT_EQ(m.pc.trace().front().regsIn, FunctionOnly(bios::kReadTickCount));
}

// The simulation sets the clocks, which moves the count, and then samples
// without accumulating so the jump is not counted.
struct JumpCase {
  const char* name;
  uint32_t jumpTo;
};

void PrintTo(const JumpCase& c, std::ostream* os) {
  *os << c.name;
}

class SampleWithoutAccumulating : public testing::TestWithParam<JumpCase> {};

TEST_P(SampleWithoutAccumulating, SetsTheBaseAndAddsNothing) {
  TickMachine m(Report::kFlag);
  m.count = 500000;
  TTickTimer timer;
  timer.Mark(m.pc);

  m.count = GetParam().jumpTo;
  timer.Read(m.pc, false);
  EXPECT_EQ(timer.Ticks, 500000u);
  EXPECT_EQ(timer.Days, 0u);
  EXPECT_EQ(timer.LastTicks, GetParam().jumpTo);

  m.advance(18);
  timer.Read(m.pc, true);
  EXPECT_EQ(timer.Ticks, 500018u);
  EXPECT_EQ(timer.Days, 0u);
}

INSTANTIATE_TEST_SUITE_P(Jumps, SampleWithoutAccumulating,
                         testing::Values(JumpCase{"ForwardToTenSecondsBeforeMidnight", kDay - 182},
                                         JumpCase{"BackToEarlyMorning", 100},
                                         JumpCase{"NoJump", 500000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TickMark, TakesTheCountAndForgetsTheDaysOfTheLastTest) {
  TickMachine m(Report::kFlag);
  m.count = kDay - 10;
  TTickTimer timer;
  timer.Mark(m.pc);
  m.advance(20);
  timer.Read(m.pc, true);
  ASSERT_EQ(timer.Days, 1u);

  m.advance(1000);
  timer.Mark(m.pc);
  EXPECT_EQ(timer.Ticks, 1010u);
  EXPECT_EQ(timer.Days, 0u);
}

struct ApplyCase {
  uint32_t ticks;
  uint16_t cx;
  uint16_t dx;
};

void PrintTo(const ApplyCase& c, std::ostream* os) {
  *os << c.ticks;
}

class TickApply : public testing::TestWithParam<ApplyCase> {};

TEST_P(TickApply, WritesTicksWithinOneDay) {
  RecordingPc pc;
  TTickTimer timer;
  timer.Ticks = GetParam().ticks;
  timer.Apply(pc);
  Regs expected = FunctionOnly(bios::kSetTickCount);
  expected.cx = GetParam().cx;
  expected.dx = GetParam().dx;
  EXPECT_EQ(ExpectSingleCall(pc, kBiosTimeVector, bios::kSetTickCount).regsIn, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TickApply,
    testing::Values(ApplyCase{0, 0, 0}, ApplyCase{0x12ABCD, 0x0012, 0xABCD},
                    ApplyCase{kDay - 1, 0x0018, 0x00AF}, ApplyCase{kDay, 0, 0},
                    ApplyCase{kDay + 5, 0, 5},
                    ApplyCase{0xFFFFFFFF, static_cast<uint16_t>((0xFFFFFFFF % kDay) >> 16),
                              static_cast<uint16_t>((0xFFFFFFFF % kDay) & 0xFFFF)}));

struct MidnightCase {
  const char* name;
  Report report;
  int midnights;
  ClockDate before;
  ClockDate after;
};

void PrintTo(const MidnightCase& c, std::ostream* os) {
  *os << c.name;
}

const MidnightCase kMidnightCases[] = {
    {"YearEnd", Report::kFlag, 1, {1999, 12, 31}, {2000, 1, 1}},
    {"YearEndAfter2000", Report::kFlag, 1, {2000, 12, 31}, {2001, 1, 1}},
    {"MonthEnd", Report::kFlag, 1, {2000, 1, 31}, {2000, 2, 1}},
    {"ThirtyDayMonthEnd", Report::kFlag, 1, {2000, 4, 30}, {2000, 5, 1}},
    {"IntoLeapDay2000", Report::kFlag, 1, {2000, 2, 28}, {2000, 2, 29}},
    {"OutOfLeapDay2000", Report::kFlag, 1, {2000, 2, 29}, {2000, 3, 1}},
    {"IntoLeapDay2004", Report::kFlag, 1, {2004, 2, 28}, {2004, 2, 29}},
    {"NoLeapDay2001", Report::kFlag, 1, {2001, 2, 28}, {2001, 3, 1}},
    {"MidMonth", Report::kFlag, 1, {2002, 6, 14}, {2002, 6, 15}},
    {"CountedOnce", Report::kCount, 1, {1999, 12, 31}, {2000, 1, 1}},
    {"CountedTwiceAcrossTheYearEnd", Report::kCount, 2, {1999, 12, 31}, {2000, 1, 2}},
    {"CountedThriceAcrossLeapDay", Report::kCount, 3, {2000, 2, 27}, {2000, 3, 1}},
};

class MidnightPassOn : public testing::TestWithParam<MidnightCase> {};

// The RTC has rolled over by itself; its century byte is plain RAM here and
// still says 19 with the year at 00, which the test is there to show. It runs
// on a test time that DOS's record must not replace, its daylight-saving bit
// included. Its bytes are taken at the ports, not through the BIOS, whose date
// read may itself repair the century; a stopped clock is read the same way.
TEST_P(MidnightPassOn, MovesTheDosDateOnAndPutsEveryRtcByteBack) {
  const MidnightCase c = GetParam();
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "clock stopped" : "clock running");
    TickMachine m(c.report);
    m.rtcStopped = stopped;
    m.dosDate = c.before;
    m.SetRtcDate(ByteRegs(0x19, 0x00, 0x01, 0x01));
    m.SetRtcTime(ByteRegs(0x00, 0x00, 0x07, 0x01));
    const auto rtcBefore = m.pc.cmos;
    m.count = kDay - 16;
    TTickTimer timer;
    timer.Mark(m.pc);
    m.pc.clearTrace();

    m.advance(static_cast<uint32_t>(c.midnights - 1) * kDay + 18);
    timer.Read(m.pc, true);

    EXPECT_EQ(m.dosDate, c.after);
    EXPECT_EQ(Calls(m.pc), "int 1Ah/00h int 21h/2Ah int 21h/2Bh");
    EXPECT_EQ(m.pc.cmos, rtcBefore);
    EXPECT_EQ(timer.Ticks, 2u);
  }
}

INSTANTIATE_TEST_SUITE_P(Dates, MidnightPassOn, testing::ValuesIn(kMidnightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A DOS that writes nothing to the RTC (before 3.3) has nothing put back.
TEST(MidnightPassOn, WritesNothingWhenDosLeftTheRtcAlone) {
  TickMachine m(Report::kFlag);
  m.pc.onIntr(kDosVector, dos::kSetDate, [&m](Regs& r) {
    m.dosDate = ClockDate{r.cx, r.dh(), r.dl()};
    r.setAl(dos::kAccepted);
  });
  m.count = kDay - 16;
  TTickTimer timer;
  timer.Mark(m.pc);
  m.pc.clearTrace();
  m.advance(18);
  timer.Read(m.pc, true);

  EXPECT_EQ(m.dosDate, (ClockDate{2000, 1, 1}));
  for (const PcOp& op : m.pc.ops(OpKind::kOut)) {
    EXPECT_NE(op.port, kRtcDataPort) << "a byte written to the RTC";
  }
}

// The report is the BIOS's once, whoever samples: a sample that adds nothing
// must hand it on as well, or DOS misses that day.
TEST(MidnightPassOn, ASampleThatAddsNothingHandsTheReportOnToo) {
  TickMachine m(Report::kFlag);
  m.count = kDay - 16;
  TTickTimer timer;
  timer.Mark(m.pc);
  m.advance(18);
  timer.Read(m.pc, false);
  EXPECT_EQ(m.dosDate, (ClockDate{2000, 1, 1}));
  EXPECT_EQ(timer.Ticks, kDay - 16);
  EXPECT_EQ(timer.Days, 0u);
}

TEST(MidnightPassOn, MarkHandsTheReportOn) {
  TickMachine m(Report::kFlag);
  m.count = kDay - 16;
  m.advance(18);
  TTickTimer timer;
  timer.Mark(m.pc);
  EXPECT_EQ(m.dosDate, (ClockDate{2000, 1, 1}));
  EXPECT_EQ(timer.Ticks, 2u);
}

TEST(MidnightPassOn, NoReportNoDateCall) {
  TickMachine m(Report::kFlag);
  m.count = 1000;
  TTickTimer timer;
  timer.Mark(m.pc);
  m.advance(18);
  timer.Read(m.pc, true);
  EXPECT_EQ(Calls(m.pc), "int 1Ah/00h*2");
}

}  // namespace
}  // namespace kronvel
