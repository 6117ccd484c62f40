#include "platform/battery_backed_pc.h"

#include <cstdint>
#include <limits>

namespace kronvel {
namespace {

using std::chrono::nanoseconds;
using UtcTime = std::chrono::sys_time<nanoseconds>;

// a + b and a - b, held to what nanoseconds hold: a record's time and the
// host's may lie centuries apart, and the host's clock may stand anywhere.
nanoseconds Sum(nanoseconds a, nanoseconds b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a.count(), b.count(), &sum)) {
    return b > nanoseconds{0} ? nanoseconds::max() : nanoseconds::min();
  }
  return nanoseconds{sum};
}

nanoseconds Difference(UtcTime a, UtcTime b) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a.time_since_epoch().count(), b.time_since_epoch().count(),
                             &difference)) {
    return a > b ? nanoseconds::max() : nanoseconds::min();
  }
  return nanoseconds{difference};
}

std::string Seconds(nanoseconds span) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  return (seconds > 0 ? "+" : "") + std::to_string(seconds) + " s";
}

}  // namespace

std::chrono::sys_time<std::chrono::nanoseconds> BatteryBackedPc::SystemUtcNow() {
  return std::chrono::system_clock::now();
}

BatteryBackedPc::BatteryBackedPc(const TimeSource& time, std::unique_ptr<CmosFile> file,
                                 UtcClock utcNow, std::ostream& log)
    : time_(time), file_(std::move(file)), utcNow_(std::move(utcNow)), log_(log) {
  anchorUtc_ = utcNow_();
  anchorSource_ = time_.now();
}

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

  std::unique_ptr<BatteryBackedPc> machine{
      new BatteryBackedPc(time, std::move(file), std::move(utcNow), log)};
  if (saved) {
    nanoseconds off = Difference(machine->anchorUtc_, saved->savedAt);
    if (off < nanoseconds{0}) {
      log << "kronvel2: the CMOS file " << config.cmosFile
          << " was saved later than the host's time now (its clock was set back?); the RTC goes "
             "on from where it was, with no time off\n"
          << std::flush;
      off = nanoseconds{0};
    } else if (off > kLongestTimeOff) {
      // No battery keeps a chip so long: the RTC starts as set in the BIOS's
      // setup at the host's time, and the machine stays the one it was.
      log << "kronvel2: the CMOS file " << config.cmosFile
          << " was saved more than 200 years before the host's time now; no battery lasts that "
             "long, so the RTC starts as with a new one, at the host's time\n"
          << std::flush;
      MachineConfig newBattery = config;
      if (!newBattery.start) newBattery.start = HostLocalNow();
      machine->pc_ = std::make_unique<EmulatedPc>(time, newBattery, saved->state, nanoseconds{0});
    }
    if (!machine->pc_) machine->pc_ = std::make_unique<EmulatedPc>(time, config, saved->state, off);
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

nanoseconds BatteryBackedPc::HostClockMoved(UtcTime utc) const {
  return Sum(Difference(utc, anchorUtc_), -(time_.now() - anchorSource_));
}

void BatteryBackedPc::SaveIfChanged() {
  if (!file_) return;
  const UtcTime utc = utcNow_();
  const nanoseconds moved = HostClockMoved(utc);
  const bool clockMoved = moved >= kHostClockMoveShown || moved <= -kHostClockMoveShown;
  if (!changed_ && !clockMoved) return;
  if (clockMoved) {
    log_ << "kronvel2: the host's clock moved by " << Seconds(moved)
         << " while the program ran; the RTC keeps its own time, and the CMOS file "
         << file_->path() << " the host's new time\n"
         << std::flush;
  }
  changed_ = false;
  saveAsked_ = false;
  anchorUtc_ = utc;
  anchorSource_ = time_.now();
  // The machine's state is as of its own time, which polls may have run ahead
  // of the source: the record's instant is that much later too.
  file_->Save({.state = pc_->Cmos(),
               .savedAt = UtcTime{Sum(utc.time_since_epoch(), pc_->aheadOfTimeSource())}});
}

}  // namespace kronvel
