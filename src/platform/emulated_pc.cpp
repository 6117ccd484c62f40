#include "platform/emulated_pc.h"

namespace kronvel {
namespace {

// What a read finds where no device answers.
constexpr uint8_t kFloatingBus = 0xFF;

}  // namespace

EmulatedPc::EmulatedPc(const TimeSource& time, const MachineConfig& config)
    : time_(time),
      chip_(config.start.value_or(HostLocalNow()), {config.century, config.daylightSavingSpring}),
      bios_(*this, time_, config.midnight),
      dos_(*this, config.dos),
      power_(config.power, config.powerCycle, config.powerUnload) {
  chip_.SetUpdateFlagStuck(config.updateFlagStuck);
  chip_.SetOscillatorStopped(time_.Now(), config.clockStopped);
  dos_.SetRefusesDates(config.dosRefusesDates);
  dos_.SetRefusesTimes(config.dosRefusesTimes);
  // POST sets the tick count from the RTC, then DOS boots and takes its date from it.
  bios_.PowerOn();
  dos_.PowerOn();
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
