// SPDX-License-Identifier: MIT
// The window on the emulated PC across the change of century.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <string>
#include <vector>

#include "emulated_pc_fixture.h"
#include "pc/pc.h"
#include "pc/rtc_registers.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using testing::At;
using testing::EmulatedForm;

TEST(EndToEndTest, CorrectionCarriesTheCenturyByteInRamIntoTheNewCentury) {
  MachineConfig config;
  config.start = At(1999, 12, 31, 23, 59, 55);
  config.century = CenturyMode::kRam;
  EmulatedForm machine(config);
  machine->AdjustCheck->setChecked(true);

  // The RTC year cell at every tick, with repeats folded.
  std::vector<std::string> years;
  for (int second = 0; second < 10; ++second) {
    machine.Second();
    const std::string year = machine->Grd1->Cells(3, 2).toStdString();
    if (years.empty() || years.back() != year) years.push_back(year);
    if (year == "1900") {
      EXPECT_EQ(machine->Grd1->Cells(1, 2), "01") << "the chip rolled over";
    }
  }
  EXPECT_THAT(years, ::testing::ElementsAre("1999", "1900", "2000"));
  EXPECT_EQ(machine.pc().cmos(rtc::kCentury), 0x20);

  // Exactly one tick showed "1900": the one whose correction wrote the century.
  int ticksOf1900 = 0;
  MachineConfig again = config;
  EmulatedForm replay(again);
  replay->AdjustCheck->setChecked(true);
  for (int second = 0; second < 10; ++second) {
    replay.Second();
    ticksOf1900 += replay->Grd1->Cells(3, 2) == "1900";
  }
  EXPECT_EQ(ticksOf1900, 1);
}

TEST(EndToEndTest, WithoutCorrectionTheCenturyByteStaysBehind) {
  MachineConfig config;
  config.start = At(1999, 12, 31, 23, 59, 58);
  EmulatedForm machine(config);
  for (int second = 0; second < 5; ++second) machine.Second();
  EXPECT_EQ(machine->Grd1->Cells(3, 2), "1900");
  EXPECT_EQ(machine->Grd2->Cells(1, 2), "00");
}

// The count shows other programs' CMOS accesses. The program's own midnight
// pass-on to DOS calls services that select other registers; it must leave
// register D selected, as the tick's own reads do.
struct MidnightCountCase {
  const char* name;
  CenturyMode century;
  bool duringATest;  // Change DOS Date off, started two seconds in
};

void PrintTo(const MidnightCountCase& c, std::ostream* os) {
  *os << c.name;
}

class CmosCountAtMidnight : public ::testing::TestWithParam<MidnightCountCase> {};

TEST_P(CmosCountAtMidnight, StaysUnchangedAndAnotherProgramsAccessStillRaisesIt) {
  MachineConfig config;
  config.start = At(1999, 12, 31, 23, 59, 55);
  config.century = GetParam().century;
  config.power = std::nullopt;
  EmulatedForm machine(config);
  machine->FormPaint();  // the selectors' defaults
  machine.Second();
  machine.Second();
  if (GetParam().duringATest) {
    // From 23:59:50 on the RTC; DOS runs on. The start's own services may
    // count once, as they select other registers in the tick.
    machine->Simulate1->trigger();
    machine.Second();
    machine.Second();
  }
  const int before = machine->Edit3->text().toInt();
  for (int second = 0; second < 10; ++second) machine.Second();
  ASSERT_EQ(machine->Grd1->Cells(1, 1), "01") << "DOS passed midnight";
  EXPECT_EQ(machine->Edit3->text().toInt(), before);

  machine.pc().out(kRtcIndexPort, rtc::kMonth);  // another program selects a register
  machine.Second();
  EXPECT_EQ(machine->Edit3->text().toInt(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CmosCountAtMidnight,
    ::testing::Values(MidnightCountCase{"CenturyInRam", CenturyMode::kRam, false},
                      MidnightCountCase{"CenturyCarriedByTheChip", CenturyMode::kChip, false},
                      MidnightCountCase{"DuringATestWithoutDos", CenturyMode::kRam, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kronvel
