// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/rtc_scale.h"

namespace kronvel {

// What a test found before it first wrote a real clock, kept in a file until
// the true time is back, so that a start after a crash (kill -9, a power
// cut) can put back what the test left. The offsets are from CLOCK_BOOTTIME,
// which no clock setting moves; they mean something only in the boot whose
// id they carry.
struct TestRecord {
  std::string bootId;
  // The RTC's true reading in its own scale (its fields taken as a count of
  // seconds), and the system clock's true UTC, each less CLOCK_BOOTTIME.
  std::chrono::nanoseconds rtcFromBoot{};
  std::chrono::nanoseconds systemFromBoot{};
  RtcScale scale = RtcScale::kUtc;
  uint8_t century = 0;             // the century byte (32h) as found
  std::optional<int> clockStatus;  // the kernel's clock status word as found
  bool systemClockMoved = false;   // the test set the system clock

  friend bool operator==(const TestRecord&, const TestRecord&) = default;
};

// The record's file: $XDG_STATE_HOME/kronvel/host-test-record, else under
// ~/.local/state; empty where neither is known.
std::string DefaultTestRecordPath();

// Written whole to a file beside it and renamed over the old, synced, so a
// crash leaves the old record or the new, never half of one. False where it
// cannot be written.
bool SaveTestRecord(const std::string& path, const TestRecord& record);
// Nothing where there is no record or it cannot be read as one.
std::optional<TestRecord> LoadTestRecord(const std::string& path);
void RemoveTestRecord(const std::string& path);

}  // namespace kronvel
