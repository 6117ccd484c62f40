// SPDX-License-Identifier: MIT
// The program on a troubled machine, each fault set as KRONVEL_MACHINE sets
// it: what the window shows, and that a rollover test still ends with the
// clocks back where they belong.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <variant>

#include "emulated/machine_config.h"
#include "faulty_machine.h"
#include "modal_script.h"
#include "pc/services.h"
#include "ui/main_window.h"
#include "ui/radio_button.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
using testing::At;
using testing::FaultyMachine;

MachineConfig Setting(const char* text, MachineConfig base = At(2024, 3, 4, 12, 0, 0)) {
  const auto parsed = ParseMachineConfig(text);
  EXPECT_TRUE(std::holds_alternative<MachineConfig>(parsed)) << text;
  MachineConfig config = std::get<MachineConfig>(parsed);
  config.start = base.start;
  return config;
}

std::string Row(TForm1& form, bool dates, int row) {
  const TStringGrid* grid = dates ? form.Grd1 : form.Grd2;
  return (grid->Cells(1, row) + "/" + grid->Cells(2, row) + "/" + grid->Cells(3, row))
      .toStdString();
}

TEST(UpdateFlagStuck, EveryRegisterReadGivesUpAfterItsPollsAndTheTickEnds) {
  FaultyMachine machine(Setting("update-flag=stuck"));
  machine.counting().polls = 0;
  machine.Seconds(1);
  // Eight register reads a tick, each after the full wait; the raw read and
  // the DOS reads poll nothing.
  EXPECT_EQ(machine.counting().polls, 8 * 16384);
  EXPECT_EQ(Row(machine.form(), false, 2), "12/00/01");
}

TEST(UpdateFlagStuck, ATestStillPutsTheClocksBack) {
  // The BIOS cannot check the clock either, so DOS started at 1980-01-01.
  FaultyMachine machine(Setting("update-flag=stuck", At(1999, 12, 31, 23, 59, 0)));
  machine.Seconds(2);
  machine.TestFor(15, true);
  EXPECT_FALSE(SimActive);
  // Each BIOS call between the accumulator's samples waits its whole bound.
  EXPECT_LT(std::chrono::abs(machine.DosOff()), 55ms + 4 * 5ms);
  EXPECT_LE(std::chrono::abs(machine.RtcOff()), 1s);
}

TEST(ClockStopped, TheRtcRowStandsStillAndATestStillPutsDosBack) {
  FaultyMachine machine(Setting("clock=stopped", At(2003, 12, 31, 23, 59, 50)));
  machine.Seconds(1);
  const std::string frozen = Row(machine.form(), false, 2);
  machine.Seconds(5);
  EXPECT_EQ(Row(machine.form(), false, 2), frozen);
  // The BIOS reports the clock not running and returns nothing: zeros.
  machine.form().ReadBios->setChecked(true);
  machine.Seconds(1);
  EXPECT_EQ(Row(machine.form(), true, 3), "00/00/0000");

  machine.TestFor(12, true);
  EXPECT_LT(std::chrono::abs(machine.DosOff()), 70ms);
  // The stopped clock keeps what the restore wrote: the DOS time of then.
  EXPECT_LE(std::chrono::abs(machine.RtcOff()), 1s);
}

struct DosRefusal {
  const char* name;
  const char* setting;
};

class DosRefuses : public ::testing::TestWithParam<DosRefusal> {};

TEST_P(DosRefuses, TheStartLeavesDosAsItWasAndTheRestoreFindsItRight) {
  FaultyMachine machine(Setting(GetParam().setting, At(2010, 6, 15, 8, 30, 0)));
  machine.Seconds(1);
  machine.form().ChangeDos->setChecked(true);
  machine.form().Simulate1->trigger();
  machine.Seconds(1);
  ASSERT_TRUE(SimActive);  // the refused sets go unnoticed
  EXPECT_EQ(Row(machine.form(), true, 2), "31/12/1999");
  const bool datesRefused = std::string{GetParam().setting}.find("dos-date") != std::string::npos;
  const bool timesRefused = std::string{GetParam().setting}.find("dos-time") != std::string::npos;
  EXPECT_EQ(Row(machine.form(), true, 1) == "15/06/2010", datesRefused);
  EXPECT_EQ(Row(machine.form(), false, 1) == "08/30/02", timesRefused);

  machine.Seconds(8);
  machine.form().Restore1->trigger();
  machine.Seconds(1);
  EXPECT_FALSE(SimActive);
  EXPECT_LT(std::chrono::abs(machine.DosOff()), 70ms);
  EXPECT_LE(std::chrono::abs(machine.RtcOff()), 1s);
  EXPECT_EQ(Row(machine.form(), true, 2), "15/06/2010");
}

INSTANTIATE_TEST_SUITE_P(Refusals, DosRefuses,
                         ::testing::Values(DosRefusal{"Dates", "dos-date=refuse"},
                                           DosRefusal{"Times", "dos-time=refuse"},
                                           DosRefusal{"Both", "dos-date=refuse,dos-time=refuse"}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(DosRefusesDates, AMidnightCannotBePassedOnAndOnlyTheDateFallsBehind) {
  FaultyMachine machine(Setting("dos-date=refuse", At(2010, 6, 15, 23, 59, 55)));
  machine.Seconds(10);
  // The program took the BIOS's midnight report and DOS refused the new day.
  EXPECT_EQ(Row(machine.form(), true, 1), "15/06/2010");
  EXPECT_EQ(Row(machine.form(), true, 2), "16/06/2010");
  EXPECT_LT(std::chrono::abs(machine.DosOff() + 24h), 70ms);
}

TEST(PowerCycle, TheGroupFollowsAStateThatChangesByItselfAndTheWarningWithIt) {
  FaultyMachine machine(Setting("power=0,power-cycle=5"));
  TForm1& form = machine.form();
  machine.Seconds(1);
  EXPECT_TRUE(form.PowerOff->isChecked());
  machine.Seconds(5);
  EXPECT_EQ(machine.pc().powerState(), power::kStateStd);
  EXPECT_EQ(PowerState, power::kStateStd);
  EXPECT_TRUE(form.PowerStd->isChecked());
  {
    model::ModalScript warning(model::IsConfirmation,
                               [](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
    form.BSim->click();
    EXPECT_TRUE(warning.Seen());
    EXPECT_FALSE(StartPending);
  }
  // Round through Adv to Off again: the warning goes with the state.
  machine.Seconds(10);
  EXPECT_EQ(PowerState, power::kStateOff);
  EXPECT_TRUE(form.PowerOff->isChecked());
  model::ModalScript none(model::IsConfirmation, [](QWidget* box) { box->close(); });
  form.BSim->click();
  EXPECT_FALSE(none.Seen());
  EXPECT_TRUE(StartPending);
}

TEST(PowerUnload, ADisappearingPowerManagerReadsAsOffThenShowsNotInstalled) {
  FaultyMachine machine(Setting("power=3,power-unload=4"));
  TForm1& form = machine.form();
  machine.Seconds(2);
  EXPECT_TRUE(form.PowerAdv->isChecked());
  machine.Seconds(3);
  EXPECT_FALSE(machine.pc().powerState().has_value());
  // Nothing answers the state request: the state reads 0 until the next paint.
  EXPECT_EQ(PowerState, power::kStateOff);
  EXPECT_TRUE(form.PowerOff->isChecked());
  form.hide();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QApplication::processEvents();
  EXPECT_FALSE(form.PowerGroup->isEnabled());
  EXPECT_TRUE(form.NotInstalled->isVisible());
  // Simulate no longer warns, and a test runs and ends as on any machine.
  model::ModalScript none(model::IsConfirmation, [](QWidget* box) { box->close(); });
  form.BSim->click();
  EXPECT_FALSE(none.Seen());
  EXPECT_TRUE(StartPending);
  machine.Seconds(6);
  form.Restore1->trigger();
  machine.Seconds(1);
  EXPECT_LT(std::chrono::abs(machine.DosOff()), 70ms);
}

}  // namespace
}  // namespace kronvel
