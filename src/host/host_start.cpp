// SPDX-License-Identifier: MIT
#include "host/host_start.h"

#include <utility>

namespace kronvel {

// Turns opened devices into a running HostPc, or hands the opener's refusal back before a HostPc
// exists. The scale is settled first because HostPc takes it at construction; a given setting
// wins, and adjtime is then not read.
RtcScaleSource ChosenRtcScale(std::optional<RtcScale> setting, const std::string& adjtime) {
  if (!setting) return ReadAdjtimeScale(adjtime);
  return {.scale = *setting, .from = "rtc-scale=" + std::string{RtcScaleKey(*setting)}};
}

std::variant<HostStarted, HostRefused> StartHost(bool systemClockWritable,
                                                 std::optional<RtcScale> scaleSetting,
                                                 const LinuxDevicePaths& paths) {
  auto opened = OpenLinuxDevices(systemClockWritable, paths);
  if (auto* refused = std::get_if<HostRefused>(&opened)) return std::move(*refused);
  HostStarted started;
  started.scale = ChosenRtcScale(scaleSetting);
  started.pc = std::make_unique<HostPc>(std::move(std::get<std::unique_ptr<HostDevices>>(opened)),
                                        systemClockWritable, started.scale.scale);
  // The path must be set before the repair, which works from the record kept there. The chip is
  // asked last, so chipStopped tells its state after the repair.
  started.pc->KeepTestRecordIn(DefaultTestRecordPath());
  started.repaired = started.pc->RepairUnfinishedTest();
  started.chipStopped = started.pc->ChipStopped();
  return started;
}

std::string ChipStoppedLine(std::string_view repairCommand) {
  return "the RTC is stopped (its divider held in reset or its updates held by SET), so it "
         "keeps no time; " +
         std::string{repairCommand} + " sets it going from the system clock";
}

}  // namespace kronvel
