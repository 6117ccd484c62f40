// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <variant>

#include "emulated/cmos/cmos_file.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "emulated/machine_control.h"
#include "pc/time_source.h"

namespace kronvel {

// The least difference between the host's clock and the machine's time
// source that counts as the host's clock having been set.
inline constexpr std::chrono::nanoseconds kHostClockMoveShown = std::chrono::seconds{2};

// The program's machine: it powers on from its CMOS file, as a PC whose battery
// kept the RTC while it was off, and the file keeps every change of the CMOS.
// With no file (`cmos=none`) it is a machine that forgets. Its user can switch
// it off and on, move the chip to another board and use the BIOS's setup:
// every such power-on goes the way of the first, from the CMOS, as a start of
// the program does.
class BatteryBackedPc final : public MachineControl {
 public:
  using UtcClock = std::function<std::chrono::sys_time<std::chrono::nanoseconds>()>;
  using Refused = CmosFile::Refused;

  // The machine powered on, with what the start-up did to its CMOS not yet
  // saved (changed() is true): the owner saves it with SaveIfChanged once its
  // window is up, as a save waits for the disk and a start should not. Refused
  // when another program holds the file, or when it names something that is
  // not a regular file. A file saved later than `utcNow` (the host clock was
  // set back) powers on with no time off, and one saved more than a battery's
  // life ago (kLongestTimeOff) with a new battery; the log says so in one line.
  static std::variant<std::unique_ptr<BatteryBackedPc>, Refused> Start(
      const TimeSource& time, const MachineConfig& config, std::ostream& log,
      UtcClock utcNow = SystemUtcNow);

  // Saves whatever changed: a machine that ends keeps its CMOS.
  ~BatteryBackedPc() override;

  // A new machine after each call below: references to the old one end there.
  EmulatedPc& pc() override { return *pc_; }
  const MachineTraits& traits() const override { return pc_->traits(); }
  std::array<uint8_t, rtc::kCmosSize> CmosBytes() const override { return pc_->CmosBytes(); }
  void ChangeProfile(const MachineProfile& profile) override;
  void PowerOffFor(std::chrono::nanoseconds off) override;
  std::optional<std::string> SetupRefusal(std::chrono::year_month_day date) const override;
  std::optional<std::string> SetRtcBySetup(LocalSeconds when) override;
  std::optional<std::string> SetToToday() override;

  // Told once after the CMOS changes, until it is saved: the owner then calls
  // SaveIfChanged soon (from its event loop), so a burst of port writes costs
  // one save.
  void setSaveDue(std::function<void()> due) { saveDue_ = std::move(due); }
  // Writes the CMOS to the file when it changed since the last write, or when
  // the host's clock moved since then: the record's saved-at must be on the
  // host's clock as the next start will read it, or the move would count as
  // time off. A move is told in one line.
  void SaveIfChanged();
  bool changed() const { return changed_; }

  static std::chrono::sys_time<std::chrono::nanoseconds> SystemUtcNow();

 private:
  BatteryBackedPc(const TimeSource& time, const MachineConfig& config,
                  std::unique_ptr<CmosFile> file, UtcClock utcNow, std::ostream& log);
  void Changed();
  // The start-up's way: the machine from `cmos` after `off` without power.
  void PowerOn(const CmosState& cmos, std::chrono::nanoseconds off);
  void Observe();
  // Tells the log of the self test's error, where the power-on reported one.
  void TellPostError();
  // The host's clock now against the time source since the last save.
  std::chrono::nanoseconds HostClockMoved(
      std::chrono::sys_time<std::chrono::nanoseconds> utc) const;

  const TimeSource& time_;
  // The settings every later power-on takes: the first start's faults and
  // power manager, the machine and the clock from the CMOS.
  MachineConfig config_;
  std::unique_ptr<CmosFile> file_;
  UtcClock utcNow_;
  std::ostream& log_;
  // The last save's host time and the time source then: the two move together
  // unless the host's clock is set.
  std::chrono::sys_time<std::chrono::nanoseconds> anchorUtc_;
  std::chrono::nanoseconds anchorSource_{0};
  std::unique_ptr<EmulatedPc> pc_;
  std::function<void()> saveDue_;
  bool changed_ = false;
  bool saveAsked_ = false;  // saveDue_ told since the last save
};

}  // namespace kronvel
