// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulated/machine_config.h"
#include "emulated/machine_traits.h"
#include "report/report_model.h"

namespace kronvel::report {

// Every machine of the report powers on at this local date and time, so that
// every run prints the same: a day of the time when these tests were run, and
// one that every profile's BIOS keeps as it is (the year-range BIOS rewrites
// any year outside 94-99 at power-on).
inline constexpr std::chrono::local_seconds kMachineStart{
    std::chrono::local_days{std::chrono::year{1999} / 6 / 15} + std::chrono::hours{10}};

// One machine profile of the emulated PC, as the report runs it: on a machine
// that forgets (no CMOS file), powered on at kMachineStart.
struct ReportMachine {
  ProfileSummary summary;
  MachineTraits traits;
  MachineConfig config;
};

// Every profile, in the order of the profiles table.
std::vector<ReportMachine> AllReportMachines();
std::optional<ReportMachine> FindReportMachine(std::string_view name);
// "at, post-repair, ...", for messages.
std::string ReportMachineNames();

}  // namespace kronvel::report
