// SPDX-License-Identifier: MIT
#include "emulated/emulated_pc.h"

#include <algorithm>

#include "emulated/bios/config_crc.h"
#include "emulated/machine_profiles.h"
#include "pc/bcd_digits.h"
#include "pc/services.h"

namespace kronvel {
namespace {

// What a read finds where no device answers.
constexpr uint8_t kFloatingBus = 0xFF;

// Both PowerCycle and the constructor that takes a saved state pass their span through here, so
// the chip is not asked to count backwards or further than machine time can hold.
std::chrono::nanoseconds TimeOff(std::chrono::nanoseconds off) {
  return std::clamp(off, std::chrono::nanoseconds{0}, kLongestTimeOff);
}

RtcChipModel ChipModel(const MachineTraits& traits) {
  return {.century = traits.century, .spring = traits.daylightSavingSpring};
}

// The DOS that hooks INT 1Ah 04h: "correct the century to 20xx if the
// reported year is 1900..1980", taken up to 1979 (DOS takes 1980 itself).
constexpr uint8_t kHookedCentury = 0x19;
// Decimal, because it is compared with the converted year, while the two centuries around it are
// BCD bytes as the registers hold them.
constexpr int kLastHookedYear = 79;
constexpr uint8_t kCenturyGiven = 0x20;

// Only the century changes, and only after a read that succeeded. CH = 19h with CL = 05h turns
// 1905 into 2005, and 1979 becomes 2079, while 1980 stays as it is.
void HookedDateRead(Regs& regs) {
  if (regs.carry || regs.ch() != kHookedCentury || BcdDigitsValue(regs.cl()) > kLastHookedYear) {
    return;
  }
  regs.setCh(kCenturyGiven);
}

}  // namespace

// The members are built in the order the header declares them, which puts traits_ and time_ before
// the chip, BIOS and DOS that are built from them. Moving a declaration there changes what these
// initializers read.
EmulatedPc::EmulatedPc(const TimeSource& time, const MachineConfig& config)
    : config_(config),
      traits_(ResolveTraits(config, kDefaultMachineProfile.traits)),
      time_(time),
      chip_(config.start.value_or(HostLocalNow()), ChipModel(traits_)),
      bios_(*this, time_, traits_),
      dos_(*this, traits_.dos, traits_.dosMidnight),
      power_(config.power, config.powerCycle, config.powerUnload) {
  // A new machine: its setup saved the configuration before it first powers on.
  bios_.SaveConfiguration();
  SetFaultsAndPowerOn();
}

// With a start given, saved.rtc and off go unused: the chip is built as for a new machine, and of
// the saved state only the traits still count.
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
  // Without a start the saved bytes are left as they came, so a configuration CRC that does not
  // match them is not covered over before power-on.
  if (config.start) bios_.SaveConfiguration();  // the setup, which set the clock
  SetFaultsAndPowerOn();
}

void EmulatedPc::SaveConfiguration() {
  bios_.SaveConfiguration();
}

// The faults go in first so that the first start-up already meets them, such as DOS booting on a
// stopped clock. PowerCycle goes straight to PowerOn, so it does not put the config's faults back
// over ones changed since.
void EmulatedPc::SetFaultsAndPowerOn() {
  chip_.SetUpdateFlagStuck(config_.updateFlagStuck);
  chip_.SetOscillatorStopped(time_.Now(), config_.clockStopped);
  dos_.SetRefusesDates(config_.dosRefusesDates);
  dos_.SetRefusesTimes(config_.dosRefusesTimes);
  PowerOn();
}

void EmulatedPc::PowerCycle(std::chrono::nanoseconds off) {
  // Taken before the restart, after which machine time counts from 0 and the moment of switching
  // off could no longer be told to the chip.
  const std::chrono::nanoseconds now = time_.Now();
  time_.Restart();
  chip_.PowerCycle(now, TimeOff(off));
  PowerOn();
}

void EmulatedPc::PowerOn() {
  interruptsEnabled_ = true;
  // Built again from the config, so a state or cycle set through setPowerManager or setPowerCycle
  // lasts only until the next power-on.
  power_ = PowerManagerService(config_.power, config_.powerCycle, config_.powerUnload);
  // The BIOS's self test and tick count, then DOS boots and takes its date.
  startUp_.beforeSelfTest = RtcDate();
  // Runs between the two RtcDate snapshots, so a change the self test makes to the date bytes
  // shows as a difference between them.
  bios_.PowerOn();
  startUp_.afterSelfTest = RtcDate();
  dos_.PowerOn(traits_.dosBoot);
  const Regs& read = dos_.bootRead();
  startUp_.biosCarry = read.carry;
  // Copied whether or not carry is set, so biosCarry has to be looked at before these bytes are
  // taken for a date.
  startUp_.biosRead = {
      .century = read.ch(), .year = read.cl(), .month = read.dh(), .day = read.dl()};
  startUp_.dos = dos_.bootOutcome();
  startUp_.postError = bios_.postError();
  // No observer can be set yet while the constructor runs, so the first power-on is not reported;
  // later ones are.
  if (cmosChanged_) cmosChanged_();
}

bool EmulatedPc::configCrcMatches() const {
  if (traits_.century != CenturyMode::kRam37h) return true;
  // High byte first: 12h and 34h make 1234h.
  const uint16_t stored =
      static_cast<uint16_t>((cmos(rtc::kConfigChecksumHigh) << 8) | cmos(rtc::kConfigChecksumLow));
  return stored == ConfigCrc([this](uint8_t index) { return cmos(index); });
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
    // Called for a write that leaves the byte unchanged too; selecting an index is not reported.
    if (cmosChanged_) cmosChanged_();
  }
}

void EmulatedPc::intr(uint8_t vector, Regs& regs) {
  switch (vector) {
    case kBiosTimeVector: {
      // Kept before the call, since the handler works on the same registers and AH may no longer
      // hold the function afterwards.
      const uint8_t function = regs.ah();
      bios_.Handle(regs);
      if (function == bios::kReadRtcDate && traits_.dosBoot == DosBootRule::kHookCentury) {
        HookedDateRead(regs);
      }
      return;
    }
    case kDosVector:
      return dos_.Handle(regs);
    case kMultiplexVector:
      return power_.Handle(regs, time_.Now());
    default:
      return;
  }
}

}  // namespace kronvel
