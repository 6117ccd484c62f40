#include "platform/battery_backed_pc.h"

namespace kronvel {

std::chrono::sys_time<std::chrono::nanoseconds> BatteryBackedPc::SystemUtcNow() {
  return std::chrono::system_clock::now();
}

BatteryBackedPc::BatteryBackedPc(std::unique_ptr<CmosFile> file, UtcClock utcNow)
    : file_(std::move(file)), utcNow_(std::move(utcNow)) {}

BatteryBackedPc::~BatteryBackedPc() {
  SaveIfChanged();
}

std::variant<std::unique_ptr<BatteryBackedPc>, BatteryBackedPc::Refused> BatteryBackedPc::Start(
    const TimeSource& time, const MachineConfig& config, std::ostream& log, UtcClock utcNow) {
  std::unique_ptr<CmosFile> file;
  std::optional<CmosRecord> saved;
  if (!config.cmosFile.empty()) {
    auto opened = CmosFile::Open(config.cmosFile, log);
    if (auto* refused = std::get_if<Refused>(&opened)) return *refused;
    file = std::move(std::get<std::unique_ptr<CmosFile>>(opened));
    saved = file->Load();
  }

  std::unique_ptr<BatteryBackedPc> machine{new BatteryBackedPc(std::move(file), std::move(utcNow))};
  if (saved) {
    std::chrono::nanoseconds off = machine->utcNow_() - saved->savedAt;
    if (off < std::chrono::nanoseconds{0}) {
      log << "kronvel2: the CMOS file " << config.cmosFile
          << " was saved later than the host's time now (its clock was set back?); the RTC goes "
             "on from where it was, with no time off\n"
          << std::flush;
      off = std::chrono::nanoseconds{0};
    }
    machine->pc_ = std::make_unique<EmulatedPc>(time, config, saved->state, off);
  } else {
    machine->pc_ = std::make_unique<EmulatedPc>(time, config);
  }
  if (machine->file_) {
    machine->pc_->setCmosObserver([m = machine.get()] { m->Changed(); });
    machine->changed_ = true;  // the power-on itself: the owner's first save
  }
  return machine;
}

void BatteryBackedPc::Changed() {
  changed_ = true;
  if (saveAsked_) return;
  saveAsked_ = true;
  if (saveDue_) saveDue_();
}

void BatteryBackedPc::SaveIfChanged() {
  if (!changed_ || !file_) return;
  changed_ = false;
  saveAsked_ = false;
  file_->Save({.state = pc_->Cmos(), .savedAt = utcNow_()});
}

}  // namespace kronvel
