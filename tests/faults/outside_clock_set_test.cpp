// SPDX-License-Identifier: MIT
// Another program sets the clock, or holds the program up, while a rollover
// test runs with Change DOS Date off: the restore must still bring the date and
// time back to the true ones. A clock set by someone else cannot be told from
// the time that passed with it, so it may cost what one sample's low bytes
// count, at most 255 ticks; nothing else may cost more than a tick.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <chrono>
#include <functional>

#include "clock/clock_readers.h"
#include "clock/clock_writers.h"
#include "clock/service_call.h"
#include "faulty_machine.h"
#include "pc/services.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
using testing::FaultyMachine;

// 255 ticks of 1800B0h a day.
constexpr auto kLowByteBound = 14006ms;

// What happens a few seconds into the test, between two of the program's ticks.
using Outside = std::function<void(FaultyMachine&)>;

void SetDosHourBy(FaultyMachine& m, int hours) {
  ClockTime now;
  GetDosTime(m.pc(), now);
  now.Hour = static_cast<uint8_t>(now.Hour + hours);
  SetDosTime(m.pc(), now);
}

// What a power manager does on resume: DOS takes its time from the RTC, which
// holds the test's time.
void ResyncDosFromRtc(FaultyMachine& m) {
  ClockTime rtc;
  GetBiosTime(m.pc(), rtc);
  SetDosTime(m.pc(), rtc);
}

// Another program reads the tick count after midnight and takes the report.
void TakeMidnightReport(FaultyMachine& m) {
  m.time().advance(500ms);
  CallService(m.pc(), kBiosTimeVector, bios::kReadTickCount);
}

struct OutsideCase {
  const char* name;
  MidnightReport report;
  int hour, minute, second;  // the true time at power-on, 2026-06-15
  int secondsBefore;         // of the test, before the outside event
  Outside outside;
  std::chrono::seconds stall;  // the program's next tick comes this late
  int secondsAfter;            // of the test, after it
  std::chrono::milliseconds tolerance;
};

void PrintTo(const OutsideCase& c, std::ostream* os) {
  *os << c.name;
}

class OutsideDuringATest : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideDuringATest, TheRestoreFindsTheTrueDateAndTime) {
  const OutsideCase& c = GetParam();
  MachineConfig config = testing::At(2026, 6, 15, c.hour, c.minute, c.second);
  config.power = std::nullopt;
  config.midnight = c.report;
  FaultyMachine machine(config);
  machine.Seconds(1);
  machine.form().ChangeDos->setChecked(false);
  machine.form().Simulate1->trigger();
  machine.Seconds(1 + c.secondsBefore);
  ASSERT_TRUE(SimActive);
  if (c.outside) c.outside(machine);
  if (c.stall > 0s) {
    machine.time().advance(c.stall - 1s);
    machine.Seconds(1);
  }
  machine.Seconds(c.secondsAfter);
  machine.form().Restore1->trigger();
  machine.Seconds(1);
  ASSERT_FALSE(SimActive);

  EXPECT_LE(std::chrono::abs(machine.DosOff()), c.tolerance)
      << "DOS is off the true time by " << machine.DosOff().count() << " ns";
  EXPECT_LE(std::chrono::abs(machine.RtcOff()), 1s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideDuringATest,
    ::testing::Values(OutsideCase{.name = "DosSetBackAnHour",
                                  .report = MidnightReport::kFlag,
                                  .hour = 10,
                                  .minute = 0,
                                  .second = 0,
                                  .secondsBefore = 3,
                                  .outside = [](FaultyMachine& m) { SetDosHourBy(m, -1); },
                                  .stall = 0s,
                                  .secondsAfter = 10,
                                  .tolerance = kLowByteBound + model::kDosTolerance},
                      OutsideCase{.name = "DosSetForwardAnHour",
                                  .report = MidnightReport::kFlag,
                                  .hour = 10,
                                  .minute = 0,
                                  .second = 0,
                                  .secondsBefore = 3,
                                  .outside = [](FaultyMachine& m) { SetDosHourBy(m, 1); },
                                  .stall = 0s,
                                  .secondsAfter = 10,
                                  .tolerance = kLowByteBound + model::kDosTolerance},
                      // DOS then passes the test's midnight, which is no real one.
                      OutsideCase{.name = "DosResyncedFromTheRtcsTestTime",
                                  .report = MidnightReport::kFlag,
                                  .hour = 10,
                                  .minute = 0,
                                  .second = 0,
                                  .secondsBefore = 3,
                                  .outside = ResyncDosFromRtc,
                                  .stall = 0s,
                                  .secondsAfter = 17,
                                  .tolerance = kLowByteBound + model::kDosTolerance},
                      OutsideCase{.name = "DosResyncedFromTheRtcsTestTimeCountingBios",
                                  .report = MidnightReport::kCount,
                                  .hour = 10,
                                  .minute = 0,
                                  .second = 0,
                                  .secondsBefore = 3,
                                  .outside = ResyncDosFromRtc,
                                  .stall = 0s,
                                  .secondsAfter = 17,
                                  .tolerance = kLowByteBound + model::kDosTolerance},
                      OutsideCase{.name = "RealMidnightFlagBios",
                                  .report = MidnightReport::kFlag,
                                  .hour = 23,
                                  .minute = 59,
                                  .second = 50,
                                  .secondsBefore = 15,
                                  .outside = nullptr,
                                  .stall = 0s,
                                  .secondsAfter = 5,
                                  .tolerance = model::kDosTolerance},
                      OutsideCase{.name = "RealMidnightCountingBios",
                                  .report = MidnightReport::kCount,
                                  .hour = 23,
                                  .minute = 59,
                                  .second = 50,
                                  .secondsBefore = 15,
                                  .outside = nullptr,
                                  .stall = 0s,
                                  .secondsAfter = 5,
                                  .tolerance = model::kDosTolerance},
                      OutsideCase{.name = "RealMidnightReportTakenElsewhereFlagBios",
                                  .report = MidnightReport::kFlag,
                                  .hour = 23,
                                  .minute = 59,
                                  .second = 50,
                                  .secondsBefore = 8,
                                  .outside = TakeMidnightReport,
                                  .stall = 0s,
                                  .secondsAfter = 5,
                                  .tolerance = model::kDosTolerance},
                      OutsideCase{.name = "RealMidnightReportTakenElsewhereCountingBios",
                                  .report = MidnightReport::kCount,
                                  .hour = 23,
                                  .minute = 59,
                                  .second = 50,
                                  .secondsBefore = 8,
                                  .outside = TakeMidnightReport,
                                  .stall = 0s,
                                  .secondsAfter = 5,
                                  .tolerance = model::kDosTolerance},
                      OutsideCase{.name = "AThirtySecondStall",
                                  .report = MidnightReport::kFlag,
                                  .hour = 10,
                                  .minute = 0,
                                  .second = 0,
                                  .secondsBefore = 3,
                                  .outside = nullptr,
                                  .stall = 30s,
                                  .secondsAfter = 5,
                                  .tolerance = model::kDosTolerance},
                      // Held up for a day and more, across two midnights, which the BIOS
                      // counts.
                      OutsideCase{.name = "TwoMidnightsCountedByTheBios",
                                  .report = MidnightReport::kCount,
                                  .hour = 23,
                                  .minute = 59,
                                  .second = 40,
                                  .secondsBefore = 3,
                                  .outside = nullptr,
                                  .stall = 24h + 30s,
                                  .secondsAfter = 5,
                                  .tolerance = model::kDosTolerance + 2 * 150ms}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel
