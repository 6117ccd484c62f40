// SPDX-License-Identifier: MIT
#include "emulated/emulated_pc.h"

#include <algorithm>

#include "emulated/machine_profiles.h"

namespace kronvel {
namespace {

// What a read finds where no device answers.
constexpr uint8_t kFloatingBus = 0xFF;

std::chrono::nanoseconds TimeOff(std::chrono::nanoseconds off) {
  return std::clamp(off, std::chrono::nanoseconds{0}, kLongestTimeOff);
}

RtcChipModel ChipModel(const MachineTraits& traits) {
  return {.century = traits.century, .spring = traits.daylightSavingSpring};
}

}  // namespace

EmulatedPc::EmulatedPc(const TimeSource& time, const MachineConfig& config)
    : config_(config),
      traits_(ResolveTraits(config, kDefaultMachineProfile.traits)),
      time_(time),
      chip_(config.start.value_or(HostLocalNow()), ChipModel(traits_)),
      bios_(*this, time_, traits_),
      dos_(*this, traits_.dos, traits_.dosMidnight),
      power_(config.power, config.powerCycle, config.powerUnload) {
  SetFaultsAndPowerOn();
}

EmulatedPc::EmulatedPc(const TimeSource& time, const MachineConfig& config, const CmosState& saved,
                       std::chrono::nanoseconds off)
    : config_(config),
      traits_(ResolveTraits(config, saved.traits)),
      time_(time),
      // A start given is set as in the BIOS's setup program, over what the battery kept.
      chip_(config.start ? RtcChip(*config.start, ChipModel(traits_))
                         : RtcChip(saved.rtc, ChipModel(traits_), TimeOff(off))),
      bios_(*this, time_, traits_),
      dos_(*this, traits_.dos, traits_.dosMidnight),
      power_(config.power, config.powerCycle, config.powerUnload) {
  SetFaultsAndPowerOn();
}

void EmulatedPc::SetFaultsAndPowerOn() {
  chip_.SetUpdateFlagStuck(config_.updateFlagStuck);
  chip_.SetOscillatorStopped(time_.Now(), config_.clockStopped);
  dos_.SetRefusesDates(config_.dosRefusesDates);
  dos_.SetRefusesTimes(config_.dosRefusesTimes);
  PowerOn();
}

void EmulatedPc::PowerCycle(std::chrono::nanoseconds off) {
  const std::chrono::nanoseconds now = time_.Now();
  time_.Restart();
  chip_.PowerCycle(now, TimeOff(off));
  PowerOn();
}

void EmulatedPc::PowerOn() {
  interruptsEnabled_ = true;
  power_ = PowerManagerService(config_.power, config_.powerCycle, config_.powerUnload);
  // The BIOS's self test and tick count, then DOS boots and takes its date.
  startUp_.beforeSelfTest = RtcDate();
  bios_.PowerOn();
  startUp_.afterSelfTest = RtcDate();
  dos_.PowerOn(traits_.dosBoot);
  const Regs& read = dos_.bootRead();
  startUp_.biosCarry = read.carry;
  startUp_.biosRead = {
      .century = read.ch(), .year = read.cl(), .month = read.dh(), .day = read.dl()};
  startUp_.dos = dos_.bootOutcome();
  if (cmosChanged_) cmosChanged_();
}

RtcDateBytes EmulatedPc::RtcDate() const {
  return {.century = cmos(CenturyByteOf(traits_.century)),
          .year = cmos(rtc::kYear),
          .month = cmos(rtc::kMonth),
          .day = cmos(rtc::kDayOfMonth)};
}

CmosState EmulatedPc::Cmos() const {
  return {.rtc = chip_.Save(time_.Now()), .traits = traits_};
}

uint8_t EmulatedPc::in(uint16_t port) {
  if (port == kRtcDataPort) return chip_.ReadData(time_.BusCycle());
  return kFloatingBus;
}

void EmulatedPc::out(uint16_t port, uint8_t value) {
  if (port == kRtcIndexPort) {
    chip_.Select(value);
  } else if (port == kRtcDataPort) {
    chip_.WriteData(time_.BusCycle(), value);
    if (cmosChanged_) cmosChanged_();
  }
}

void EmulatedPc::intr(uint8_t vector, Regs& regs) {
  switch (vector) {
    case kBiosTimeVector:
      return bios_.Handle(regs);
    case kDosVector:
      return dos_.Handle(regs);
    case kMultiplexVector:
      return power_.Handle(regs, time_.Now());
    default:
      return;
  }
}

}  // namespace kronvel
