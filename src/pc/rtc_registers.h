// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Register map of the MC146818-compatible real-time clock in the PC/AT CMOS layout.
namespace kronvel::rtc {

inline constexpr uint8_t kSeconds = 0x00;
inline constexpr uint8_t kSecondsAlarm = 0x01;
inline constexpr uint8_t kMinutes = 0x02;
inline constexpr uint8_t kMinutesAlarm = 0x03;
inline constexpr uint8_t kHours = 0x04;
inline constexpr uint8_t kHoursAlarm = 0x05;
inline constexpr uint8_t kDayOfWeek = 0x06;
inline constexpr uint8_t kDayOfMonth = 0x07;
inline constexpr uint8_t kMonth = 0x08;
inline constexpr uint8_t kYear = 0x09;
inline constexpr uint8_t kRegA = 0x0A;
inline constexpr uint8_t kRegB = 0x0B;
inline constexpr uint8_t kRegC = 0x0C;
inline constexpr uint8_t kRegD = 0x0D;
inline constexpr uint8_t kCentury = 0x32;  // the AT's century byte; plain RAM on its chip
// Where other machines keep the century: a chip's century counter in its second
// register bank, and the RAM byte of a line whose 32h-33h hold a configuration CRC.
inline constexpr uint8_t kCenturyCounter = 0x48;
inline constexpr uint8_t kCenturyAt37h = 0x37;
// That line's CRC of the configuration bytes 10h-31h, high byte first.
inline constexpr uint8_t kConfigFirst = 0x10;
inline constexpr uint8_t kConfigLast = 0x31;
inline constexpr uint8_t kConfigChecksumHigh = 0x32;
inline constexpr uint8_t kConfigChecksumLow = 0x33;

inline constexpr uint8_t kCmosSize = 0x80;
// Bit 7 of the byte written to the index port masks NMI; the index is the rest.
inline constexpr uint8_t kIndexNmiMask = 0x80;
inline constexpr uint8_t kIndexMask = 0x7F;

inline constexpr uint8_t kRegAUpdateInProgress = 0x80;  // UIP
// DV2-DV0: the time base. Only 32.768 kHz makes the chip count; 11x holds the
// divider chain in reset.
inline constexpr uint8_t kRegADividerMask = 0x70;
inline constexpr uint8_t kRegADivider32kHz = 0x20;
inline constexpr uint8_t kRegADividerReset = 0x60;
// RS3-RS0: the tap of the divider chain that raises the periodic flag; 0000: none.
inline constexpr uint8_t kRegARateMask = 0x0F;
// 32.768 kHz time base, 1024 Hz periodic rate: what the PC/AT BIOS sets.
inline constexpr uint8_t kRegAPowerOn = 0x26;

inline constexpr uint8_t kRegBSet = 0x80;                   // SET: updates stopped
inline constexpr uint8_t kRegBPeriodicInterrupt = 0x40;     // PIE
inline constexpr uint8_t kRegBAlarmInterrupt = 0x20;        // AIE
inline constexpr uint8_t kRegBUpdateEndedInterrupt = 0x10;  // UIE
inline constexpr uint8_t kRegBInterruptEnables = 0x70;      // PIE, AIE, UIE
inline constexpr uint8_t kRegBBinary = 0x04;                // DM: binary, not BCD
inline constexpr uint8_t kRegB24Hour = 0x02;                // 24/12
inline constexpr uint8_t kRegBDaylightSaving = 0x01;        // DSE
inline constexpr uint8_t kHourPm = 0x80;                    // PM flag of the 12-hour form
// BCD, 24-hour form, no interrupts: what the PC/AT BIOS sets.
inline constexpr uint8_t kRegBPowerOn = kRegB24Hour;

// Register C's flags sit at the bit of their enable in register B.
inline constexpr uint8_t kRegCInterruptRequest = 0x80;  // IRQF: the IRQ8 line
inline constexpr uint8_t kRegCPeriodic = 0x40;          // PF
inline constexpr uint8_t kRegCAlarm = 0x20;             // AF
inline constexpr uint8_t kRegCUpdateEnded = 0x10;       // UF
inline constexpr uint8_t kRegCFlags = 0x70;             // PF, AF, UF

inline constexpr uint8_t kRegDValidRamAndTime = 0x80;  // VRT

// "The don't-care code is any hexadecimal byte from C0 to FF": an alarm byte
// with its two top bits set matches every value.
inline constexpr uint8_t kAlarmDontCare = 0xC0;

// First index of the battery-backed RAM after the clock's own registers.
inline constexpr uint8_t kFirstRamByte = 0x0E;

}  // namespace kronvel::rtc
