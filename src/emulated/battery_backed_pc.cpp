// SPDX-License-Identifier: MIT
#include "emulated/battery_backed_pc.h"

#include <cstdint>
#include <limits>

#include "emulated/bios/bios_setup.h"
#include "pc/bcd_digits.h"
#include "pc/regs.h"
#include "pc/services.h"

namespace kronvel {
namespace {

constexpr int kYearsPerCentury = 100;
constexpr int kLastYear = 9999;  // two BCD digits of century, two of year

// The config of a power-on after the first: no start to set the RTC to, and
// the machine the CMOS holds.
MachineConfig LaterPowerOns(MachineConfig config) {
  config.start.reset();
  config.profile = nullptr;
  config.century.reset();
  config.post.reset();
  config.midnight.reset();
  config.dosBoot.reset();
  config.daylightSavingSpring.reset();
  config.dos.reset();
  config.biosDateRead.reset();
  config.dosMidnight.reset();
  config.setupYears.reset();
  config.setupEpoch.reset();
  return config;
}

// The setup writes the clock through the BIOS's own services, BCD 24-hour,
// and leaves the daylight-saving setting as it was.
void SetRtcAsSetupDoes(Pc& pc, std::chrono::year_month_day date,
                       std::chrono::hh_mm_ss<std::chrono::seconds> time) {
  const int year = static_cast<int>(date.year());
  Regs regs;
  regs.setAh(bios::kReadRtcTime);
  pc.intr(kBiosTimeVector, regs);
  const uint8_t daylight = regs.carry ? bios::kStandardTime : regs.dl();
  regs = {};
  regs.setAh(bios::kSetRtcTime);
  regs.setCh(ToPackedBcd(static_cast<int>(time.hours().count())));
  regs.setCl(ToPackedBcd(static_cast<int>(time.minutes().count())));
  regs.setDh(ToPackedBcd(static_cast<int>(time.seconds().count())));
  regs.setDl(daylight);
  pc.intr(kBiosTimeVector, regs);
  regs = {};
  regs.setAh(bios::kSetRtcDate);
  regs.setCh(ToPackedBcd(year / kYearsPerCentury));
  regs.setCl(ToPackedBcd(year % kYearsPerCentury));
  regs.setDh(ToPackedBcd(static_cast<int>(static_cast<unsigned>(date.month()))));
  regs.setDl(ToPackedBcd(static_cast<int>(static_cast<unsigned>(date.day()))));
  pc.intr(kBiosTimeVector, regs);
}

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

BatteryBackedPc::BatteryBackedPc(const TimeSource& time, const MachineConfig& config,
                                 std::unique_ptr<CmosFile> file, UtcClock utcNow, std::ostream& log)
    : time_(time),
      config_(LaterPowerOns(config)),
      file_(std::move(file)),
      utcNow_(std::move(utcNow)),
      log_(log) {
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
      new BatteryBackedPc(time, config, std::move(file), std::move(utcNow), log)};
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
  machine->TellPostError();
  machine->Observe();
  machine->changed_ = machine->file_ != nullptr;  // the power-on itself: the owner's first save
  return machine;
}

// The self test's error, as that machine showed it at boot: the date and time
// go on as they are, and the setup saves the configuration again.
void BatteryBackedPc::TellPostError() {
  if (pc_->lastStartUp().postError != BiosTimeServices::kPostErrorConfigCrc) return;
  log_ << "kronvel2: the power-on self test reported error 162: the configuration CRC at "
          "32h-33h does not match; Machine > BIOS Setup saves it again\n"
       << std::flush;
}

void BatteryBackedPc::Observe() {
  if (file_) pc_->setCmosObserver([this] { Changed(); });
}

void BatteryBackedPc::PowerOn(const CmosState& cmos, std::chrono::nanoseconds off) {
  pc_ = std::make_unique<EmulatedPc>(time_, config_, cmos, off);
  TellPostError();
  Observe();
  if (file_) Changed();
}

void BatteryBackedPc::ChangeProfile(const MachineProfile& profile) {
  CmosState cmos = pc_->Cmos();
  cmos.traits = profile.traits;
  PowerOn(cmos, std::chrono::nanoseconds{0});
}

void BatteryBackedPc::PowerOffFor(std::chrono::nanoseconds off) {
  PowerOn(pc_->Cmos(), off);
}

std::optional<std::string> BatteryBackedPc::SetupRefusal(std::chrono::year_month_day date) const {
  const int year = static_cast<int>(date.year());
  if (date.ok() && (year < 0 || year > kLastYear)) return "The clock holds the years 0 to 9999";
  return BiosSetupRefusal(traits(), date);
}

std::optional<std::string> BatteryBackedPc::SetRtcBySetup(LocalSeconds when) {
  using namespace std::chrono;
  const local_days day = floor<days>(when);
  const year_month_day date{day};
  if (auto refusal = SetupRefusal(date)) return refusal;
  SetRtcAsSetupDoes(*pc_, date, hh_mm_ss<seconds>{when - day});
  pc_->SaveConfiguration();
  // Leaving the setup starts the machine again.
  PowerOn(pc_->Cmos(), nanoseconds{0});
  return std::nullopt;
}

std::optional<std::string> BatteryBackedPc::SetToToday() {
  return SetRtcBySetup(HostLocalNow());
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
