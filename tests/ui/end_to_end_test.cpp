// The window on the emulated PC across the change of century.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <string>
#include <vector>

#include "emulated_pc_fixture.h"
#include "platform/rtc_registers.h"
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

}  // namespace
}  // namespace kronvel
