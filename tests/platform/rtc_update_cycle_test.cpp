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

TEST(RegisterA, DividerInResetHoldsTheClockAndRestartsHalfASecondLater) {
  EmulatedMachine m{"start=1999-12-31T23:59:30"};
  m.At(200ms);
  m.Write(rtc::kRegA, rtc::kRegADividerReset | 0x06);
  m.At(3s);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x30);
  EXPECT_FALSE(UpdateFlag(m));
  m.Write(rtc::kRegA, rtc::kRegAPowerOn);
  m.At(3s + 499ms);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x30);
  m.At(3s + 500ms + 10us);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x31);
  m.At(4s + 500ms + 10us);
  EXPECT_EQ(m.Read(rtc::kSeconds), 0x32);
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
