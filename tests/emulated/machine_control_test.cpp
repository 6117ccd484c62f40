// SPDX-License-Identifier: MIT
// What a user does to the machine itself, on its CMOS file and virtual time:
// every power-on goes the way of a program start, from the CMOS as it stands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <variant>

#include "emulated/battery_backed_pc.h"
#include "emulated/machine_profiles.h"
#include "pc/rtc_registers.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class MachineControlTest : public ::testing::Test {
 protected:
  MachineControlTest() {
    std::string folder = (fs::temp_directory_path() / "kronvel-control-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
    folder_ = folder;
  }
  ~MachineControlTest() override { fs::remove_all(folder_); }

  std::unique_ptr<BatteryBackedPc> Start(const std::string& settings) {
    return Start(std::get<MachineConfig>(ParseMachineConfig(settings)));
  }
  std::unique_ptr<BatteryBackedPc> Start(MachineConfig config) {
    config.cmosFile = (folder_ / "cmos").string();
    auto started = BatteryBackedPc::Start(time_, config, log_, [this] { return utc_; });
    if (auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
      ADD_FAILURE() << refused->message;
      return nullptr;
    }
    return std::move(std::get<std::unique_ptr<BatteryBackedPc>>(started));
  }

  fs::path folder_;
  std::ostringstream log_;
  VirtualTimeSource time_;
  std::chrono::sys_time<std::chrono::nanoseconds> utc_ =
      std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + 18h;
};

TEST_F(MachineControlTest, AProfileChangeKeepsTheClockAndTheFileKeepsTheNewProfile) {
  const MachineProfile& ready = *FindMachineProfile("y2k-ready");
  {
    auto machine = Start("profile=at,start=2010-06-15T12:00:00");
    machine->SaveIfChanged();  // the start's own power-on, as the window saves it
    ASSERT_FALSE(machine->changed());
    time_.advance(5s);
    machine->ChangeProfile(ready);
    EXPECT_EQ(machine->traits(), ready.traits);
    EXPECT_EQ(RunningProfile(machine->traits()), &ready);
    EXPECT_EQ(machine->pc().cmos(rtc::kYear), 0x10);
    EXPECT_EQ(machine->pc().cmos(rtc::kSeconds), 0x05) << "the chip counted on";
    EXPECT_TRUE(machine->changed()) << "the power-on is saved";
  }
  auto again = Start("");
  EXPECT_EQ(again->traits(), ready.traits);
}

// Each power-on of the Machine menu is a change the file keeps, as the start's
// own is: once that is saved, the menu's power-on is saved too, and the next
// start comes back on it.
TEST_F(MachineControlTest, EveryPowerOnFromTheMenuIsSavedForTheNextStart) {
  using std::chrono::local_days;
  const MachineProfile& ready = *FindMachineProfile("y2k-ready");
  const struct {
    const char* name;
    void (*powerOn)(BatteryBackedPc&, const MachineProfile&);
    uint8_t index;  // a register the power-on changed
    uint8_t value;
  } cases[] = {
      {.name = "profile change",
       .powerOn = [](BatteryBackedPc& m, const MachineProfile& p) { m.ChangeProfile(p); },
       .index = rtc::kHours,
       .value = 0x12},
      {.name = "power off for an hour",
       .powerOn = [](BatteryBackedPc& m, const MachineProfile&) { m.PowerOffFor(1h); },
       .index = rtc::kHours,
       .value = 0x13},
      {.name = "setup",
       .powerOn =
           [](BatteryBackedPc& m, const MachineProfile&) {
             ASSERT_EQ(m.SetRtcBySetup(local_days{std::chrono::year{1999} / 12 / 31} + 8h),
                       std::nullopt);
           },
       .index = rtc::kYear,
       .value = 0x99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_ / "cmos");
    MachineTraits traits;
    {
      auto machine = Start("profile=at,start=2010-06-15T12:00:00");
      machine->SaveIfChanged();
      ASSERT_FALSE(machine->changed());
      c.powerOn(*machine, ready);
      EXPECT_TRUE(machine->changed());
      traits = machine->traits();
    }
    auto again = Start("");
    EXPECT_EQ(again->traits(), traits);
    EXPECT_EQ(again->pc().cmos(c.index), c.value);
  }
  EXPECT_NE(ready.traits, FindMachineProfile("at")->traits);
}

// The profile chosen is the machine: the single keys of the start's setting
// were the machine it started as, not the one the user chose later.
TEST_F(MachineControlTest, AProfileChosenLaterIsThatProfileWhateverTheStartsKeys) {
  auto machine = Start("century=chip,post=repair,midnight=count,dos-boot=map");
  EXPECT_EQ(RunningProfile(machine->traits()), nullptr) << "single keys: no profile";
  machine->ChangeProfile(kDefaultMachineProfile);
  EXPECT_EQ(machine->traits(), kDefaultMachineProfile.traits);
  machine->PowerOffFor(1min);
  EXPECT_EQ(machine->traits(), kDefaultMachineProfile.traits);
}

// The start's setup rules, too, were the machine it started as.
TEST_F(MachineControlTest, ASetupRuleOfTheStartDoesNotOutliveAProfileChange) {
  MachineConfig config;
  config.setupYears = SetupYears::kTo1999;
  auto machine = Start(config);
  const auto in2000 = std::chrono::year{2000} / 1 / 1;
  EXPECT_NE(machine->SetupRefusal(in2000), std::nullopt);
  const MachineProfile& ready = *FindMachineProfile("y2k-ready");
  machine->ChangeProfile(ready);
  EXPECT_EQ(machine->traits(), ready.traits);
  EXPECT_EQ(machine->SetupRefusal(in2000), std::nullopt);
}

// Powered off from the window or by closing the program, the machine comes
// back the same: the first start's start= is not applied again.
TEST_F(MachineControlTest, PowerOffForIsTheStartAfterThatLong) {
  auto machine = Start("start=1999-12-31T23:59:50");
  machine->PowerOffFor(1h);
  const CmosState fromWindow = machine->pc().Cmos();
  EXPECT_EQ(machine->pc().cmos(rtc::kHours), 0x00);
  EXPECT_EQ(machine->pc().cmos(rtc::kMinutes), 0x59);
  EXPECT_EQ(machine->pc().cmos(rtc::kCentury), 0x19);
  EXPECT_EQ(machine->pc().dosDate(), std::chrono::year{1980} / 1 / 4);
  machine.reset();

  fs::remove(folder_ / "cmos");
  auto closed = Start("start=1999-12-31T23:59:50");
  // An hour of the machine's own time, which the start-up's polls ran ahead.
  const auto ahead = closed->pc().aheadOfTimeSource();
  closed.reset();
  utc_ += 1h + ahead;
  EXPECT_EQ(Start("")->pc().Cmos(), fromWindow);
}

// The machine with its century at 37h: a program writing the century into
// 32h damages the configuration CRC; every later power-on (a start from the
// file, one from the Machine menu) says error 162 in one line and keeps the
// date and time, until the setup saves the configuration again.
TEST_F(MachineControlTest, ADamagedConfigurationCrcIsError162AtEveryPowerOnUntilTheSetup) {
  auto machine = Start("profile=century-37h,start=2010-06-15T12:00:00");
  EXPECT_EQ(log_.str(), "");
  machine->pc().out(kRtcIndexPort, rtc::kCentury);
  machine->pc().out(kRtcDataPort, 0x20);  // what Year 2000 Correction writes
  machine->PowerOffFor(1min);
  const std::string said =
      "kronvel2: the power-on self test reported error 162: the configuration CRC at 32h-33h "
      "does not match; Machine > BIOS Setup saves it again\n";
  EXPECT_EQ(log_.str(), said);
  EXPECT_EQ(machine->pc().lastStartUp().postError, 162);
  EXPECT_EQ(machine->pc().cmos(rtc::kYear), 0x10);  // the date goes on
  EXPECT_EQ(machine->pc().cmos(rtc::kConfigChecksumHigh), 0x20);
  machine.reset();

  utc_ += 1h;
  auto again = Start("");
  EXPECT_EQ(log_.str(), said + said);
  ASSERT_FALSE(again->SetRtcBySetup(std::chrono::local_days{std::chrono::year{2010} / 6 / 16}));
  EXPECT_EQ(again->pc().lastStartUp().postError, 0);
  again->PowerOffFor(1min);
  EXPECT_EQ(log_.str(), said + said);
}

TEST_F(MachineControlTest, TheSetupSetsTheClockAndDosBootsOnIt) {
  auto machine = Start("start=2010-06-15T12:00:00");
  using std::chrono::local_days;
  const auto when = local_days{std::chrono::year{1999} / 12 / 31} + 23h + 59min + 50s;
  EXPECT_EQ(machine->SetRtcBySetup(when), std::nullopt);
  EXPECT_EQ(machine->pc().cmos(rtc::kCentury), 0x19);
  EXPECT_EQ(machine->pc().cmos(rtc::kYear), 0x99);
  EXPECT_EQ(machine->pc().cmos(rtc::kDayOfMonth), 0x31);
  EXPECT_EQ(machine->pc().cmos(rtc::kSeconds), 0x50);
  EXPECT_EQ(machine->pc().dosDate(), std::chrono::year{1999} / 12 / 31);

  const auto tooLate = local_days{std::chrono::year{10000} / 1 / 1};
  EXPECT_NE(machine->SetRtcBySetup(tooLate), std::nullopt);
  EXPECT_EQ(machine->pc().cmos(rtc::kYear), 0x99) << "a refused date changes nothing";
}

}  // namespace
}  // namespace kronvel
