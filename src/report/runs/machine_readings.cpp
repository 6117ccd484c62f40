// SPDX-License-Identifier: MIT
#include "report/runs/machine_readings.h"

#include "clock/clock_readers.h"
#include "clock/rtc_access.h"
#include "pc/rtc_registers.h"

namespace kronvel::report {

// Reads DOS, the RTC and the BIOS in one pass into plain values, then judges all three against one
// true time and puts the results in a report row. Judging works on the finished readings alone and
// never goes back to the machine.
ThreeClocks ReadThreeClocks(Pc& pc) {
  ThreeClocks clocks;
  ClockDate date;
  ClockTime time;
  GetDosDate(pc, date);
  GetDosTime(pc, time);
  clocks.dos = ClockReading::Of(date, time);
  // Century and year are separate registers: 19 and 99 give 1999, and a century that stays at 19
  // past the rollover gives 1900.
  clocks.rtc = {.year = ReadRtcRegister(pc, rtc::kCentury) * 100 + ReadRtcRegister(pc, rtc::kYear),
                .month = ReadRtcRegister(pc, rtc::kMonth),
                .day = ReadRtcRegister(pc, rtc::kDayOfMonth),
                .hour = ReadRtcRegister(pc, rtc::kHours),
                .minute = ReadRtcRegister(pc, rtc::kMinutes),
                .second = ReadRtcRegister(pc, rtc::kSeconds)};
  GetBiosDate(pc, date);
  GetBiosTime(pc, time);
  clocks.bios = ClockReading::Of(date, time);
  return clocks;
}

void JudgeThreeClocks(ReportRow& row, const Judge& judge, const ThreeClocks& clocks,
                      LocalInstant truth) {
  // Points into the row itself, so a caller has to fill row.readings (midnights, start-up) before
  // this call for the judge to see it.
  const RowReadings* readings = &row.readings;
  row[Check::kDos] =
      judge.Clock(Check::kDos, clocks.dos, truth, kToTheSecond, clocks.rtc, readings);
  row[Check::kRtc] =
      judge.Clock(Check::kRtc, clocks.rtc, truth, kToTheSecond, std::nullopt, readings);
  row[Check::kBios] =
      judge.Clock(Check::kBios, clocks.bios, truth, kToTheSecond, clocks.rtc, readings);
}

}  // namespace kronvel::report
