// SPDX-License-Identifier: MIT
// The emulated PC run by a little program: the fuzz input is a power-on setting
// followed by steps, each a port access, a software interrupt with arbitrary
// registers, a step of time, a fault switched on or off, a power cycle, or a
// call of the program's own clock routines. After every step the machine must still answer
// as a PC does: a DOS date that exists, a DOS time within the day, RTC bytes
// that the clock layer decodes to at most 165, a tick accumulator within a day,
// and a register C that holds no flag whose condition never occurred: IRQF
// exactly when a flag's enable is on, no UF or AF while time passes with the
// clock not counting, no PF while the divider stands or no rate is selected.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "clock/clock_readers.h"
#include "clock/clock_writers.h"
#include "clock/power_manager.h"
#include "clock/rtc_access.h"
#include "clock/service_call.h"
#include "clock/tick_timer.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "emulated/machine_profiles.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"
#include "pc/time_source.h"

#include "require.h"

using kronvel::fuzz::Require;

namespace {

using namespace kronvel;
using namespace std::chrono;

// Far beyond any test, and well inside the 292 years that nanoseconds hold.
constexpr nanoseconds kLongestRun = hours{24 * 366 * 150};

MachineConfig PowerOnSetting(FuzzedDataProvider& in) {
  MachineConfig config;
  // The ranges the KRONVEL_MACHINE setting accepts.
  const year_month_day date{year{in.ConsumeIntegralInRange(0, 9999)},
                            month{in.ConsumeIntegralInRange(1u, 12u)},
                            day{in.ConsumeIntegralInRange(1u, 28u)}};
  config.start = local_days{date} + hours{in.ConsumeIntegralInRange(0, 23)} +
                 minutes{in.ConsumeIntegralInRange(0, 59)} +
                 seconds{in.ConsumeIntegralInRange(0, 59)};
  config.century = in.ConsumeBool() ? CenturyMode::kChip : CenturyMode::kRam;
  config.midnight = in.ConsumeBool() ? MidnightReport::kCount : MidnightReport::kFlag;
  config.daylightSavingSpring = in.ConsumeBool() ? DaylightSavingSpring::kFirstSundayOfApril
                                                 : DaylightSavingSpring::kLastSundayOfApril;
  config.dos = in.ConsumeBool() ? DosVersion::kBefore3_3 : DosVersion::k3_3OrLater;
  if (in.ConsumeBool()) {
    config.power.reset();
  } else {
    config.power = in.ConsumeIntegralInRange<uint8_t>(0, 3);
  }
  // Rarely: every RTC read then polls its full bound, and the run slows down.
  config.updateFlagStuck = in.ConsumeIntegralInRange(0, 7) == 0;
  config.clockStopped = in.ConsumeBool();
  config.dosRefusesDates = in.ConsumeBool();
  config.dosRefusesTimes = in.ConsumeBool();
  config.powerCycle = seconds{in.ConsumeIntegralInRange(0, 86400)};
  config.powerUnload = seconds{in.ConsumeIntegralInRange(0, 86400)};
  // A machine of the table, its century and midnight report as chosen above.
  config.profile =
      &kMachineProfiles[in.ConsumeIntegralInRange<size_t>(0, kMachineProfiles.size() - 1)];
  return config;
}

Regs AnyRegs(FuzzedDataProvider& in) {
  Regs r;
  r.ax = in.ConsumeIntegral<uint16_t>();
  r.bx = in.ConsumeIntegral<uint16_t>();
  r.cx = in.ConsumeIntegral<uint16_t>();
  r.dx = in.ConsumeIntegral<uint16_t>();
  r.carry = in.ConsumeBool();
  return r;
}

nanoseconds TimeStep(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return nanoseconds{in.ConsumeIntegralInRange(0, 1'000'000)};
    case 1:
      return milliseconds{in.ConsumeIntegralInRange(0, 2000)};
    case 2:
      return seconds{in.ConsumeIntegralInRange(0, 86400)};
    default:
      return days{in.ConsumeIntegralInRange(0, 800)};
  }
}

ClockDate AnyDate(FuzzedDataProvider& in) {
  return {in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint8_t>(),
          in.ConsumeIntegral<uint8_t>()};
}

ClockTime AnyTime(FuzzedDataProvider& in) {
  return {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
          in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
}

class Run {
 public:
  Run(FuzzedDataProvider& in, const MachineConfig& config) : in_(in), pc_(time_, config) {}

  void Step() {
    const FlagSources before = Sources();
    const uint8_t flagsBefore = pc_.cmos(rtc::kRegC);
    switch (in_.ConsumeIntegralInRange(0, 11)) {
      case 0:
        pc_.out(kRtcIndexPort, in_.ConsumeIntegral<uint8_t>());
        break;
      case 1:
        pc_.out(kRtcDataPort, in_.ConsumeIntegral<uint8_t>());
        break;
      case 2:
        pc_.in(in_.PickValueInArray({kRtcIndexPort, kRtcDataPort, uint16_t{0x61}}));
        break;
      case 3:
        Interrupt(kBiosTimeVector);
        break;
      case 4:
        Interrupt(kDosVector);
        break;
      case 5: {
        Regs r = AnyRegs(in_);
        if (in_.ConsumeBool())
          r.ax = in_.ConsumeBool() ? power::kInstallationCheck : power::kStateControl;
        pc_.intr(kMultiplexVector, r);
        break;
      }
      case 6: {
        Advance(TimeStep(in_));
        // Nothing but time passed, so the chip's state held throughout.
        const uint8_t risen = pc_.cmos(rtc::kRegC) & ~flagsBefore;
        if (!before.counting) Require((risen & (rtc::kRegCUpdateEnded | rtc::kRegCAlarm)) == 0);
        if (!before.periodic) Require((risen & rtc::kRegCPeriodic) == 0);
        break;
      }
      case 7:
        Fault();
        break;
      case 8:
        RtcLayer();
        break;
      case 9:
        ClockLayer();
        break;
      case 10:
        Accumulator();
        break;
      default:
        PowerLayer();
        break;
    }
    const FlagSources after = Sources();
    mayHaveUpdated_ |= before.counting || after.counting;
    mayHaveTicked_ |= before.periodic || after.periodic;
    Check();
  }

 private:
  void Interrupt(uint8_t vector) {
    Regs r = AnyRegs(in_);
    // Mostly the functions the machine knows, sometimes any other.
    if (in_.ConsumeBool()) {
      const uint8_t first = vector == kDosVector ? dos::kGetDate : bios::kReadTickCount;
      r.setAh(static_cast<uint8_t>(first +
                                   in_.ConsumeIntegralInRange(0, vector == kDosVector ? 3 : 7)));
    }
    pc_.intr(vector, r);
  }

  void Advance(nanoseconds step) {
    if (elapsed_ + step > kLongestRun) return;
    elapsed_ += step;
    time_.advance(step);
  }

  void Fault() {
    switch (in_.ConsumeIntegralInRange(0, 6)) {
      case 0:
        pc_.setUpdateFlagStuck(in_.ConsumeIntegralInRange(0, 3) == 0);
        break;
      case 1:
        pc_.setClockStopped(in_.ConsumeBool());
        break;
      case 2:
        pc_.setDosRefusesDates(in_.ConsumeBool());
        break;
      case 3:
        pc_.setDosRefusesTimes(in_.ConsumeBool());
        break;
      case 4:
        if (in_.ConsumeBool()) {
          pc_.setPowerManager(std::nullopt);
        } else {
          pc_.setPowerManager(in_.ConsumeIntegral<uint8_t>());
        }
        break;
      case 5:
        pc_.setPowerCycle(seconds{in_.ConsumeIntegralInRange(0, 86400)});
        break;
      default:
        pc_.PowerCycle(TimeStep(in_));  // switched off and on again
        break;
    }
  }

  void RtcLayer() {
    const uint8_t index = in_.ConsumeIntegral<uint8_t>();
    switch (in_.ConsumeIntegralInRange(0, 2)) {
      case 0:
        Require(ReadRtcRegister(pc_, index) <= 165);
        break;
      case 1:
        WriteRtcRegister(pc_, index, in_.ConsumeIntegral<uint8_t>());
        break;
      default:
        Require(ReadRtcDataPort(pc_) <= 165);
        break;
    }
  }

  void ClockLayer() {
    ClockDate date;
    ClockTime time;
    switch (in_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        GetDosDate(pc_, date);
        Require(year_month_day{year{date.Year}, month{date.Month}, day{date.Day}}.ok());
        break;
      case 1:
        GetDosTime(pc_, time);
        Require(time.Hour < 24 && time.Minute < 60 && time.Second < 60 && time.Hundredths < 100);
        break;
      case 2:
        GetBiosDate(pc_, date);
        break;
      case 3:
        GetBiosTime(pc_, time);
        break;
      case 4:
        SetBiosDate(pc_, AnyDate(in_));
        break;
      case 5:
        SetBiosTime(pc_, AnyTime(in_));
        break;
      case 6:
        if (in_.ConsumeBool()) {
          SetDosDate(pc_, AnyDate(in_));
        } else {
          SetDosTime(pc_, AnyTime(in_));
        }
        break;
      default:
        SyncRtcTimeFromDos(pc_);
        break;
    }
  }

  void Accumulator() {
    switch (in_.ConsumeIntegralInRange(0, 2)) {
      case 0:
        ticks_.Read(pc_, in_.ConsumeBool());
        break;
      case 1:
        ticks_.Mark(pc_);
        break;
      default:
        ticks_.Apply(pc_);
        break;
    }
    Require(ticks_.Ticks < bios::kTicksPerDay);
  }

  void PowerLayer() {
    switch (in_.ConsumeIntegralInRange(0, 2)) {
      case 0:
        PowerInstalled(pc_);
        break;
      case 1:
        GetPowerState(pc_);
        break;
      default:
        SetPowerState(pc_, in_.ConsumeIntegral<uint8_t>());
        break;
    }
  }

  // Whether the chip counts (UF, AF) and its periodic tap runs (PF), as the
  // registers show it.
  struct FlagSources {
    bool counting;
    bool periodic;
  };
  FlagSources Sources() const {
    const RtcState chip = pc_.Cmos().rtc;
    const uint8_t a = chip.ram[rtc::kRegA];
    const bool chain =
        (a & rtc::kRegADividerMask) == rtc::kRegADivider32kHz && !chip.oscillatorStopped;
    return {chain && (chip.ram[rtc::kRegB] & rtc::kRegBSet) == 0,
            chain && (a & rtc::kRegARateMask) != 0};
  }

  // What must hold whatever a program did to the machine.
  void Check() {
    const uint8_t regC = pc_.cmos(rtc::kRegC);
    Require((regC & ~(rtc::kRegCInterruptRequest | rtc::kRegCFlags)) == 0);
    const bool request = (regC & pc_.cmos(rtc::kRegB) & rtc::kRegBInterruptEnables) != 0;
    Require(((regC & rtc::kRegCInterruptRequest) != 0) == request);
    Require(pc_.rtcInterruptRequested() == request);
    if (!mayHaveUpdated_) Require((regC & (rtc::kRegCUpdateEnded | rtc::kRegCAlarm)) == 0);
    if (!mayHaveTicked_) Require((regC & rtc::kRegCPeriodic) == 0);
    Require(pc_.dosDate().ok());
    Require(pc_.selectedRtcIndex() <= rtc::kIndexMask);
    const Regs time = CallService(pc_, kDosVector, dos::kGetTime);
    Require(time.ch() < 24 && time.cl() < 60 && time.dh() < 60 && time.dl() < 100);
    const Regs date = CallService(pc_, kDosVector, dos::kGetDate);
    Require(date.dh() >= 1 && date.dh() <= 12 && date.dl() >= 1 && date.dl() <= 31);
    Require(date.al() <= 6);  // day of the week
  }

  FuzzedDataProvider& in_;
  VirtualTimeSource time_;
  EmulatedPc pc_;
  TTickTimer ticks_;
  nanoseconds elapsed_{0};
  // Some step began or ended with the clock counting, or its periodic tap running.
  bool mayHaveUpdated_ = false;
  bool mayHaveTicked_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const MachineConfig config = PowerOnSetting(in);
  Run run(in, config);
  // A bounded program: a stuck update flag makes every RTC read poll 16384 times.
  for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) run.Step();
  return 0;
}
