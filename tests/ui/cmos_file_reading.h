// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>

#include "emulated/cmos/cmos_record.h"
#include "emulated/rtc/rtc_chip.h"
#include "pc/bcd_digits.h"
#include "pc/rtc_registers.h"

namespace kronvel::testing {

// The record in a CMOS file, or none when there is no file or it does not decode.
inline std::optional<CmosRecord> ReadCmosFile(const std::string& path) {
  std::ifstream in{path, std::ios::binary};
  if (!in) return std::nullopt;
  const std::string bytes{std::istreambuf_iterator<char>{in}, {}};
  auto decoded = DecodeCmosRecord(bytes);
  if (auto* record = std::get_if<CmosRecord>(&decoded)) return *record;
  return std::nullopt;
}

// The RTC's date and time in a record (BCD, 24-hour): the second it shows
// plus the part of it gone by since its update began. Saved within an update
// cycle, the registers still show the second before: one more is due.
inline std::chrono::local_time<std::chrono::nanoseconds> RtcTimeIn(const CmosRecord& record) {
  using namespace std::chrono;
  const nanoseconds sinceUpdate = seconds{1} - record.state.rtc.untilUpdate;
  const nanoseconds due = sinceUpdate < RtcChip::kUpdateCycle ? seconds{1} : seconds{0};
  const auto& ram = record.state.rtc.ram;
  const auto value = [&ram](uint8_t index) { return BcdDigitsValue(ram[index]); };
  const local_days day{year{value(rtc::kCentury) * 100 + value(rtc::kYear)} /
                       month{static_cast<unsigned>(value(rtc::kMonth))} /
                       std::chrono::day{static_cast<unsigned>(value(rtc::kDayOfMonth))}};
  return day + hours{value(rtc::kHours)} + minutes{value(rtc::kMinutes)} +
         seconds{value(rtc::kSeconds)} + due + sinceUpdate;
}

// What that RTC shows at the UTC instant `at`, had it counted on since.
inline std::chrono::local_time<std::chrono::nanoseconds> RtcTimeAt(
    const CmosRecord& record, std::chrono::sys_time<std::chrono::nanoseconds> at) {
  return RtcTimeIn(record) + (at - record.savedAt);
}

}  // namespace kronvel::testing
