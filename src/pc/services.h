// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Function numbers (AH) of the clock services and the power manager's interface.
namespace kronvel {

namespace bios {  // INT 1Ah, time of day
inline constexpr uint8_t kReadTickCount = 0x00;
inline constexpr uint8_t kSetTickCount = 0x01;
inline constexpr uint8_t kReadRtcTime = 0x02;
inline constexpr uint8_t kSetRtcTime = 0x03;
inline constexpr uint8_t kReadRtcDate = 0x04;
inline constexpr uint8_t kSetRtcDate = 0x05;
inline constexpr uint8_t kSetAlarm = 0x06;
inline constexpr uint8_t kResetAlarm = 0x07;

// The tick count since midnight returns to 0 at this value: one day of
// 1193182/65536 Hz ticks.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;
inline constexpr uint8_t kStandardTime = 0x00;  // DL of function 03h: no daylight saving
}  // namespace bios

namespace dos {  // INT 21h
inline constexpr uint8_t kGetDate = 0x2A;
inline constexpr uint8_t kSetDate = 0x2B;
inline constexpr uint8_t kGetTime = 0x2C;
inline constexpr uint8_t kSetTime = 0x2D;

inline constexpr uint8_t kAccepted = 0x00;  // AL of a set function
inline constexpr uint8_t kRejected = 0xFF;
}  // namespace dos

namespace power {  // INT 2Fh, multiplex group 54h
inline constexpr uint16_t kInstallationCheck = 0x5400;
inline constexpr uint16_t kStateControl = 0x5401;
inline constexpr uint16_t kInstalledSignature = 0x504D;  // BX after the check: "PM"
inline constexpr uint8_t kGetState = 0x00;               // BH of 5401h
inline constexpr uint8_t kSetState = 0x01;

inline constexpr uint8_t kStateOff = 0;
inline constexpr uint8_t kStateStd = 2;
inline constexpr uint8_t kStateAdv = 3;
}  // namespace power

}  // namespace kronvel
