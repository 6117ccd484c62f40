// SPDX-License-Identifier: MIT
// The update cycle as a program sees it: the update-in-progress flag, the time
// base of register A, and the chip's faults.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "emulated_machine.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr nanoseconds kWindow = 244us + 1984us;  // UIP before and through an update

bool UpdateFlag(EmulatedMachine& m) {
  return (m.Read(rtc::kRegA) & rtc::kRegAUpdateInProgress) != 0;
}

struct FlagCase {
  const char* name;
  nanoseconds at;
  bool inProgress;
  uint8_t seconds;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
  *os << c.name;
}

class UpdateFlagWindow : public ::testing::TestWithParam<FlagCase> {};

TEST_P(UpdateFlagWindow, RisesOnlyBeforeAndDuringTheUpdate) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(GetParam().at);
  EXPECT_EQ(UpdateFlag(m), GetParam().inProgress);
  EXPECT_EQ(m.Read(rtc::kSeconds), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, UpdateFlagWindow,
    ::testing::Values(FlagCase{"MidSecond", 500ms, false, 0x30},
                      FlagCase{"JustBeforeTheFlagRises", 1s - kWindow - 10us, false, 0x30},
                      FlagCase{"JustAfterTheFlagRises", 1s - kWindow + 10us, true, 0x30},
                      FlagCase{"DuringTheUpdate", 1s - 1ms, true, 0x30},
                      FlagCase{"LastMomentOfTheUpdate", 1s - 10us, true, 0x30},
                      FlagCase{"WhenTheUpdateEnds", 1s, false, 0x31},
                      FlagCase{"AfterTheUpdate", 1s + 10us, false, 0x31},
                      FlagCase{"AFewSecondsOn", 7s - 1ms, true, 0x36}),
    [](const auto& info) { return std::string{info.param.name}; });

// A poll every 50 us over three seconds finds the flag up exactly in the three
// windows, and never elsewhere.
TEST(UpdateFlagWindow, APollSeesTheFlagOnlyInItsWindows) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  int seen = 0;
  for (nanoseconds t = 100us; t < 3s + 500ms; t += 50us) {
    m.At(t);
    const bool inWindow = t % 1s >= 1s - kWindow;
    ASSERT_EQ(UpdateFlag(m), inWindow) << "at " << t.count() << " ns";
    seen += inWindow ? 1 : 0;
  }
  EXPECT_GT(seen, 0);
}

// Every data-port access takes a bus cycle, so a program polling inside the
// window sees the flag fall even on virtual time that stands still; the
// clock layer's 16384-poll bound is never reached on a running clock.
TEST(UpdateFlagWindow, PollingOnStandingTimeSeesTheFlagFall) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(1s - kWindow + 1us);
  int polls = 0;
  while (UpdateFlag(m) && polls < 0x4000) ++polls;
  EXPECT_GT(polls, 0);
  EXPECT_LT(polls, 0x4000);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x31);
}

struct DividerCase {
  const char* name;
  uint8_t divider;  // DV2-DV0 in place
  bool counts;
};

void PrintTo(const DividerCase& c, std::ostream* os) {
  *os << c.name;
}

class Divider : public ::testing::TestWithParam<DividerCase> {};

// "A pattern of 010 is the only combination of bits that turn the oscillator
// on and allow the RTC to keep time": the clock neither counts nor raises UIP
// or UF with any other, and the divider bits read back as written.
TEST_P(Divider, OnlyThe32kHzTimeBaseCounts) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(200ms);
  m.Write(rtc::kRegA, static_cast<uint8_t>(GetParam().divider | 0x06));
  m.Read(rtc::kRegC);
  bool flagSeen = false;
  for (nanoseconds t = 300ms; t < 3s + 300ms; t += 100us) {
    m.At(t);
    flagSeen |= UpdateFlag(m);
  }
  EXPECT_EQ(m.Read(rtc::kSeconds), GetParam().counts ? 0x33 : 0x30);
  EXPECT_EQ(flagSeen, GetParam().counts);
  EXPECT_EQ((m.Read(rtc::kRegC) & rtc::kRegCUpdateEnded) != 0, GetParam().counts);
  EXPECT_EQ(m.Read(rtc::kRegA) & rtc::kRegADividerMask, GetParam().divider);
}

INSTANTIATE_TEST_SUITE_P(Values, Divider,
                         ::testing::Values(DividerCase{"Divider000", 0x00, false},
                                           DividerCase{"Divider001", 0x10, false},
                                           DividerCase{"Divider010", 0x20, true},
                                           DividerCase{"Divider011", 0x30, false},
                                           DividerCase{"Divider100", 0x40, false},
                                           DividerCase{"Divider101", 0x50, false},
                                           DividerCase{"Divider110", 0x60, false},
                                           DividerCase{"Divider111", 0x70, false}),
                         [](const auto& info) { return std::string{info.param.name}; });

struct ReleaseCase {
  const char* name;
  nanoseconds afterRelease;
  bool inProgress;
  uint8_t seconds;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) {
  *os << c.name;
}

class DividerRelease : public ::testing::TestWithParam<ReleaseCase> {};

// "The first update cycle begins one-half second later" than the release from
// 11x, and UIP rises 244 us before it, not earlier; the registers change when
// the 1984 us cycle ends.
TEST_P(DividerRelease, FirstUpdateBeginsHalfASecondLater) {
  for (const uint8_t reset : {uint8_t{0x60}, uint8_t{0x70}}) {  // 110 and 111
    SCOPED_TRACE(reset);
    EmulatedMachine m{"start=1999-12-31T23:59:30"};
    m.At(200ms);
    m.Write(rtc::kRegA, static_cast<uint8_t>(reset | 0x06));
    m.At(3s);
    EXPECT_EQ(m.Read(rtc::kSeconds), 0x30);
    m.Write(rtc::kRegA, rtc::kRegAPowerOn);
    const nanoseconds released = 3s + 1us;  // the write took the bus cycle after the read
    m.At(released + GetParam().afterRelease);
    EXPECT_EQ(UpdateFlag(m), GetParam().inProgress);
    EXPECT_EQ(m.Read(rtc::kSeconds), GetParam().seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, DividerRelease,
    ::testing::Values(ReleaseCase{"HalfASecondLessTheLeadAndOne", 500ms - 245us, false, 0x30},
                      ReleaseCase{"JustAfterUipRises", 500ms - 244us + 2us, true, 0x30},
                      ReleaseCase{"DuringTheFirstUpdate", 500ms + 1ms, true, 0x30},
                      ReleaseCase{"AfterTheFirstUpdate", 500ms + 2ms, false, 0x31},
                      ReleaseCase{"OneSecondOn", 1s + 500ms + 2ms, false, 0x32}),
    [](const auto& info) { return std::string{info.param.name}; });

// A time base other than 11x stops the chain without resetting it: when 010
// comes back, the chain goes on from where it stood.
TEST(Divider, AStoppedChainGoesOnFromWhereItStood) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(300ms);
  m.Write(rtc::kRegA, 0x06);  // 000: oscillator off, 700 ms before the next update ends
  m.At(5s);
  m.Write(rtc::kRegA, rtc::kRegAPowerOn);
  m.At(5s + 690ms);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x30);
  m.At(5s + 710ms);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x31);
}

TEST(RegisterA, KeepsWhatIsWrittenExceptTheUpdateFlag) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(500ms);
  EXPECT_EQ(m.Read(rtc::kRegA), rtc::kRegAPowerOn);
  m.Write(rtc::kRegA, rtc::kRegAUpdateInProgress | rtc::kRegAPowerOn | 0x01);
  EXPECT_EQ(m.Read(rtc::kRegA), rtc::kRegAPowerOn | 0x01);
}

TEST(Faults, StuckUpdateFlagReadsSetWhileTheClockCountsOn) {
  EmulatedMachine m{"start=1999-12-31T23:59:30,update-flag=stuck"};
  for (const auto at : {100ms, 500ms, 1s + 1ms, 2s + 700ms}) {
    m.At(at);
    EXPECT_TRUE(UpdateFlag(m));
  }
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x32);
}

TEST(Faults, StoppedClockHoldsItsTimeAndReportsInvalidTime) {
  EmulatedMachine m{"start=1999-12-31T23:59:30,clock=stopped"};
  m.At(1s - 1ms);
  EXPECT_FALSE(UpdateFlag(m));
  m.At(std::chrono::days{2});
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x30);
  EXPECT_EQ(m.Read(rtc::kDayOfMonth), 0x31);
  EXPECT_EQ(m.Read(rtc::kRegD), 0x00);
}

TEST(Faults, ClockStoppedWhileRunningKeepsTheTimeItHadReached) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(5s + 500ms);
  m.pc.setClockStopped(true);
  m.At(60s);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x35);
  m.pc.setClockStopped(false);
  EXPECT_EQ(m.Read(rtc::kRegD), rtc::kRegDValidRamAndTime);
  m.At(61s);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x36);
}

}  // namespace
}  // namespace kronvel::testing
