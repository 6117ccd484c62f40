// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace kronvel {

// The RTC's date as the BIOS keeps it: its century byte (wherever the machine
// keeps it), year, month and day, as the bytes stand.
struct RtcDateBytes {
  uint8_t century = 0;
  uint8_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;

  friend bool operator==(const RtcDateBytes&, const RtcDateBytes&) = default;
};

// How DOS took its date at boot.
enum class DosBootOutcome : uint8_t {
  kTook,             // the BIOS's date as it read
  kMapped,           // a year 1900-1979 read as 2000-2079
  kRepaired1900,     // a date in 1900 given century 20, written back to the RTC
  kRefused,          // not a DOS date: 1980-01-04, the RTC left alone
  kClockNotRunning,  // the BIOS set carry: 1980-01-01
};

// What the last power-on did, as a look at the machine found it: the RTC's
// date before and after the BIOS's self test, what INT 1Ah 04h gave DOS, and
// what DOS made of it. Taken without touching the machine.
struct StartUpRecord {
  RtcDateBytes beforeSelfTest;
  RtcDateBytes afterSelfTest;
  bool biosCarry = false;
  RtcDateBytes biosRead;  // CH, CL, DH, DL of the 04h call DOS made
  DosBootOutcome dos = DosBootOutcome::kTook;
  // The error the self test reported, 0 for none: 162 for a configuration
  // CRC that does not match (the line with its century at 37h). The date and
  // time are left as they are.
  uint16_t postError = 0;

  friend bool operator==(const StartUpRecord&, const StartUpRecord&) = default;
};

}  // namespace kronvel
