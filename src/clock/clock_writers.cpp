// SPDX-License-Identifier: MIT
#include "clock/clock_writers.h"

#include "clock/bcd.h"
#include "clock/service_call.h"
#include "pc/services.h"

namespace kronvel {
namespace {

Regs BcdTime(uint8_t hour, uint8_t minute, uint8_t second) {
  Regs r;
  r.setCh(BinToBcd(hour));
  r.setCl(BinToBcd(minute));
  r.setDh(BinToBcd(second));
  r.setDl(bios::kStandardTime);
  return r;
}

}  // namespace

uint8_t SetBiosDate(Pc& pc, ClockDate date) {
  // The BIOS takes a century and a year within it; the difference is 16-bit and
  // the encoder keeps its low byte.
  const bool before2000 = date.Year < 2000;
  const uint16_t yearInCentury = static_cast<uint16_t>(date.Year - (before2000 ? 1900 : 2000));
  Regs r;
  r.setCh(BinToBcd(before2000 ? 19 : 20));
  r.setCl(BinToBcd(yearInCentury));
  r.setDh(BinToBcd(date.Month));
  r.setDl(BinToBcd(date.Day));
  return CallService(pc, kBiosTimeVector, bios::kSetRtcDate, r).al();
}

uint8_t SetBiosTime(Pc& pc, ClockTime time) {
  return CallService(pc, kBiosTimeVector, bios::kSetRtcTime,
                     BcdTime(time.Hour, time.Minute, time.Second))
      .al();
}

uint8_t SetDosDate(Pc& pc, ClockDate date) {
  Regs r;
  r.cx = date.Year;
  r.setDh(date.Month);
  r.setDl(date.Day);
  return CallService(pc, kDosVector, dos::kSetDate, r).al();
}

uint8_t SetDosTime(Pc& pc, ClockTime time) {
  Regs r;
  r.setCh(time.Hour);
  r.setCl(time.Minute);
  r.setDh(time.Second);
  r.setDl(0);  // DOS time is always set on a whole second
  return CallService(pc, kDosVector, dos::kSetTime, r).al();
}

void SyncRtcTimeFromDos(Pc& pc) {
  const Regs now = CallService(pc, kDosVector, dos::kGetTime);
  CallService(pc, kBiosTimeVector, bios::kSetRtcTime, BcdTime(now.ch(), now.cl(), now.dh()));
}

}  // namespace kronvel
