// SPDX-License-Identifier: MIT
#include "host/host_pc.h"

#include <chrono>

#include "pc/bcd_digits.h"
#include "pc/day_ticks.h"
#include "pc/dos_validation.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"

namespace kronvel {
namespace {

using namespace std::chrono;

constexpr int kYearsPerCentury = 100;

// A packed BCD byte of 00 to `highest`, or -1.
int BcdValue(uint8_t b, int highest) {
  if ((b >> 4) > 9 || (b & 0x0F) > 9) return -1;
  const int value = BcdDigitsValue(b);
  return value <= highest ? value : -1;
}

// The BIOS's result convention: carry clear on success.
void Succeed(Regs& regs) {
  regs.carry = false;
}
void Fail(Regs& regs) {
  regs.carry = true;
}

LocalNanoseconds Midnight(LocalNanoseconds t) {
  return floor<days>(t);
}

RtcDriverTime RtcFields(local_seconds t) {
  const year_month_day ymd{floor<days>(t)};
  const hh_mm_ss hms{t - floor<days>(t)};
  return {.year = static_cast<int>(ymd.year()),
          .month = static_cast<int>(static_cast<unsigned>(ymd.month())),
          .day = static_cast<int>(static_cast<unsigned>(ymd.day())),
          .hour = static_cast<int>(hms.hours().count()),
          .minute = static_cast<int>(hms.minutes().count()),
          .second = static_cast<int>(hms.seconds().count())};
}

local_seconds RtcInstant(const RtcDriverTime& t) {
  return local_days{year{t.year} / t.month / t.day} + hours{t.hour} + minutes{t.minute} +
         seconds{t.second};
}

}  // namespace

HostPc::HostPc(std::unique_ptr<HostDevices> devices, bool systemClockWritable, RtcScale rtcScale)
    : devices_(std::move(devices)),
      systemClockWritable_(systemClockWritable),
      rtcScale_(rtcScale) {}

// A record still open stays on disk: the next start puts back what it says.
HostPc::~HostPc() = default;

seconds HostPc::rtcAheadOfLocalTime() const {
  if (rtcScale_ == RtcScale::kLocal) return {};
  // The zone's offset of the true time: a test may have the system clock on
  // a date of another season.
  const LocalNanoseconds truth =
      trueClock_ ? LocalNanoseconds{devices_->monotonicNow() + *trueClock_} : devices_->localNow();
  return -devices_->utcOffsetAt(truth);
}

uint8_t HostPc::Register(uint8_t index) {
  devices_->out(kRtcIndexPort, index);
  return devices_->in(kRtcDataPort);
}

uint8_t HostPc::in(uint16_t port) {
  if (port != kRtcDataPort) return 0xFF;
  return devices_->in(port);
}

void HostPc::out(uint16_t port, uint8_t value) {
  // The kernel's CMOS accesses keep NMI enabled, and so does the program's
  // direct-port access of the usual RTC tool: a masked NMI would hide memory
  // and bus errors on a live system.
  if (port == kRtcIndexPort) {
    value &= rtc::kIndexMask;
    selected_ = value;
  }
  // A write to the chip's clock, its control or its century is a test's: the
  // record comes first.
  const bool clockRegister = selected_ <= rtc::kRegB || selected_ == rtc::kCentury;
  if (port == kRtcDataPort && clockRegister && !record_) {
    BeforeWrite(false);
    devices_->out(kRtcIndexPort, selected_);  // the record's reads selected another
  }
  if (port == kRtcIndexPort || port == kRtcDataPort) devices_->out(port, value);
}

void HostPc::intr(uint8_t vector, Regs& regs) {
  if (vector == kBiosTimeVector) return BiosTimeHandlers::Handle(regs);
  if (vector == kDosVector) return DosClockHandlers::Handle(regs);
  // INT 2Fh and the rest: nothing installed, the registers come back as they
  // went in (no power manager answers its installation check).
}

void HostPc::Unsupported(Regs& regs) {
  Fail(regs);
}

// The system clock's time of day as the tick count. AL, the midnight report,
// stays 0: on a PC of the era DOS learnt of a new day only from it, and the
// clock layer hands a report it takes on to DOS; here DOS's date is the system
// clock, which has moved on by itself, and a report handed on would set it a
// second day ahead. The clock layer counts a midnight from the count's fall.
void HostPc::ReadTickCount(Regs& regs) {
  const LocalNanoseconds now = devices_->localNow();
  const int64_t hundredths = duration_cast<milliseconds>(now - Midnight(now)).count() / 10;
  const uint32_t count = TicksForHundredthsOfDay(hundredths);
  regs.cx = static_cast<uint16_t>(count >> 16);
  regs.dx = static_cast<uint16_t>(count & 0xFFFF);
  regs.setAl(0);
}

// Setting the count sets the system clock's time of day, the date kept: the
// rollover test's restore puts DOS's time back this way, to within a tick. A
// count that comes within two ticks of the true time, as CLOCK_MONOTONIC has
// kept it since the program first moved the clock, is that true time: a
// running system's clock is given back to the nanosecond, not rounded to a
// tick at every test.
void HostPc::SetTickCount(Regs& regs) {
  const uint32_t count = (static_cast<uint32_t>(regs.cx) << 16) | regs.dx;
  if (!systemClockWritable_) return Fail(regs);
  const LocalNanoseconds now = devices_->localNow();
  const LocalNanoseconds set = Midnight(now) + milliseconds{HundredthsOfDayForTicks(count) * 10};
  constexpr auto kTwoTicks = milliseconds{110};
  BeforeWrite(true);
  if (trueClock_) {
    const LocalNanoseconds truth{devices_->monotonicNow() + *trueClock_};
    if (abs(set - truth) < kTwoTicks) {
      if (!devices_->setLocalNow(truth)) return Fail(regs);
      trueClock_.reset();  // back on the true time, which it keeps by itself
      return Succeed(regs);
    }
  }
  if (!SetSystemClock(set)) return Fail(regs);
  Succeed(regs);
}

bool HostPc::SetSystemClock(LocalNanoseconds time) {
  BeforeWrite(true);
  const nanoseconds offset = devices_->localNow().time_since_epoch() - devices_->monotonicNow();
  if (!devices_->setLocalNow(time)) return false;
  if (!trueClock_) trueClock_ = offset;
  return true;
}

// The RTC services in the BIOS's BCD, from and to the kernel's driver; its
// reading carries the century it keeps (the ACPI century byte, or its own
// rule without one).
void HostPc::ReadRtcTime(Regs& regs) {
  const auto rtc = devices_->readRtc();
  if (!rtc) return Fail(regs);
  regs.setCh(ToPackedBcd(rtc->hour));
  regs.setCl(ToPackedBcd(rtc->minute));
  regs.setDh(ToPackedBcd(rtc->second));
  regs.setDl(bios::kStandardTime);
  Succeed(regs);
}

void HostPc::SetRtcTime(Regs& regs) {
  auto rtc = devices_->readRtc();
  const int hour = BcdValue(regs.ch(), 23), minute = BcdValue(regs.cl(), 59);
  const int second = BcdValue(regs.dh(), 59);
  if (!rtc || hour < 0 || minute < 0 || second < 0) return Fail(regs);
  rtc->hour = hour;
  rtc->minute = minute;
  rtc->second = second;
  // A time within a couple of seconds of the system clock in the RTC's scale
  // is the true time (the restore's): the chip is given the system clock's
  // own, in phase.
  constexpr auto kTrueTimeReach = seconds{2};
  const LocalNanoseconds trueRtc = devices_->localNow() + rtcAheadOfLocalTime();
  if (abs(RtcInstant(*rtc) - trueRtc) < kTrueTimeReach && PutTrueTimeOnRtc()) {
    return Succeed(regs);
  }
  BeforeWrite(false);
  if (!devices_->setRtc(*rtc)) return Fail(regs);
  Succeed(regs);
}

bool HostPc::PutTrueTimeOnRtc() {
  BeforeWrite(false);
  const seconds ahead = rtcAheadOfLocalTime();
  const year_month_day today{floor<days>(devices_->localNow() + ahead)};
  SetCenturyByte(ToPackedBcd(static_cast<int>(today.year()) / kYearsPerCentury));
  if (!PutOnRtcInPhase(ahead)) return false;
  AfterTrueTimeRestored();
  return true;
}

// A time on the RTC to within a few milliseconds, as a precise clock setter
// puts it: at the half second of the time to be written, the divider put in
// reset, the whole second written, the divider let go, for the chip's first
// update comes half a second after the release. The divider is held only for
// the microseconds of the write: a program that ends while it is held leaves
// the chip stopped, and the usual tools do not start it again. A write alone
// would keep the chip's old phase, up to a second off (or, on chipsets whose
// driver restarts the divider, half a second ahead). A release that came
// late, as when the CPU was taken away meanwhile, is done again. The chip
// is left running whatever divider it was found with.
bool HostPc::PutOnRtcInPhase(nanoseconds ahead) {
  constexpr auto kHalfSecond = milliseconds{500};
  constexpr auto kLeadTime = milliseconds{5};
  constexpr auto kLateRelease = milliseconds{20};
  constexpr int kAttempts = 3;
  const uint8_t regA = Register(rtc::kRegA) & ~rtc::kRegAUpdateInProgress;
  const uint8_t running =
      static_cast<uint8_t>((regA & ~rtc::kRegADividerMask) | rtc::kRegADivider32kHz);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const LocalNanoseconds now = devices_->localNow() + ahead;
    LocalNanoseconds release = floor<seconds>(now) + kHalfSecond;
    if (release - now < kLeadTime) release += seconds{1};
    // A sleep cut short (a signal) sleeps again; bounded by the monotonic
    // clock, should the system clock be stepped back meanwhile.
    const auto giveUp = devices_->monotonicNow() + seconds{2};
    for (LocalNanoseconds at = now; at < release && devices_->monotonicNow() < giveUp;
         at = devices_->localNow() + ahead) {
      devices_->sleepFor(release - at);
    }
    devices_->out(kRtcIndexPort, rtc::kRegA);
    devices_->out(kRtcDataPort, running | rtc::kRegADividerReset);
    const bool written = devices_->setRtc(RtcFields(floor<seconds>(release)));
    devices_->out(kRtcIndexPort, rtc::kRegA);
    devices_->out(kRtcDataPort, running);
    if (!written) return false;
    if (devices_->localNow() + ahead - release < kLateRelease) break;
  }
  return true;
}

void HostPc::ReadRtcDate(Regs& regs) {
  const auto rtc = devices_->readRtc();
  if (!rtc) return Fail(regs);
  regs.setCh(ToPackedBcd(rtc->year / kYearsPerCentury));
  regs.setCl(ToPackedBcd(rtc->year % kYearsPerCentury));
  regs.setDh(ToPackedBcd(rtc->month));
  regs.setDl(ToPackedBcd(rtc->day));
  Succeed(regs);
}

// The driver checks the date itself and refuses one that does not exist.
void HostPc::SetRtcDate(Regs& regs) {
  auto rtc = devices_->readRtc();
  const int century = BcdValue(regs.ch(), 99), year = BcdValue(regs.cl(), 99);
  const int month = BcdValue(regs.dh(), 12), day = BcdValue(regs.dl(), 31);
  if (!rtc || century < 0 || year < 0 || month < 1 || day < 1) return Fail(regs);
  rtc->year = century * kYearsPerCentury + year;
  rtc->month = month;
  rtc->day = day;
  BeforeWrite(false);
  // The century first: a chip that takes the byte into its count checks the
  // date it holds against it, and 29 February needs the right century.
  SetCenturyByte(regs.ch());
  if (!devices_->setRtc(*rtc)) return Fail(regs);
  Succeed(regs);
}

// The BIOS's function 05h writes CH into the century byte. The kernel's driver
// writes one only where the ACPI tables name it (QEMU's PC names none, nor do
// many real ones) and else keeps its own rule (a year below 70 is 20xx), so
// the chip may be left counting in another century than the date set. Written
// as the driver writes the clock, with updates held (SET), so that a chip
// that carries the century takes it into its count; only when it differs, as
// each hold restarts the chip's second.
void HostPc::SetCenturyByte(uint8_t century) {
  devices_->out(kRtcIndexPort, rtc::kCentury);
  if (devices_->in(kRtcDataPort) == century) return;
  devices_->out(kRtcIndexPort, rtc::kRegB);
  const uint8_t regB = devices_->in(kRtcDataPort);
  devices_->out(kRtcDataPort, regB | rtc::kRegBSet);
  devices_->out(kRtcIndexPort, rtc::kCentury);
  devices_->out(kRtcDataPort, century);
  devices_->out(kRtcIndexPort, rtc::kRegB);
  devices_->out(kRtcDataPort, static_cast<uint8_t>(regB & ~rtc::kRegBSet));
}

void HostPc::GetDate(Regs& regs) {
  const local_days today = floor<days>(devices_->localNow());
  const year_month_day ymd{today};
  regs.cx = static_cast<uint16_t>(static_cast<int>(ymd.year()));
  regs.setDh(static_cast<uint8_t>(static_cast<unsigned>(ymd.month())));
  regs.setDl(static_cast<uint8_t>(static_cast<unsigned>(ymd.day())));
  regs.setAl(static_cast<uint8_t>(weekday{today}.c_encoding()));  // 0 = Sunday
}

// DOS's own checks first, then the system clock's permission: the time of
// day is kept.
void HostPc::SetDate(Regs& regs) {
  if (!IsValidDosDate(regs.cx, regs.dh(), regs.dl()) || !systemClockWritable_) {
    return regs.setAl(dos::kRejected);
  }
  const LocalNanoseconds now = devices_->localNow();
  const local_days date{year{regs.cx} / month{regs.dh()} / day{regs.dl()}};
  regs.setAl(SetSystemClock(date + (now - Midnight(now))) ? dos::kAccepted : dos::kRejected);
}

void HostPc::GetTime(Regs& regs) {
  const LocalNanoseconds now = devices_->localNow();
  const auto time = hh_mm_ss{duration_cast<milliseconds>(now - Midnight(now))};
  regs.setCh(static_cast<uint8_t>(time.hours().count()));
  regs.setCl(static_cast<uint8_t>(time.minutes().count()));
  regs.setDh(static_cast<uint8_t>(time.seconds().count()));
  regs.setDl(static_cast<uint8_t>(time.subseconds().count() / 10));
}

void HostPc::SetTime(Regs& regs) {
  if (!IsValidDosTime(regs.ch(), regs.cl(), regs.dh(), regs.dl()) || !systemClockWritable_) {
    return regs.setAl(dos::kRejected);
  }
  const LocalNanoseconds now = devices_->localNow();
  const auto time =
      hours{regs.ch()} + minutes{regs.cl()} + seconds{regs.dh()} + milliseconds{regs.dl() * 10};
  regs.setAl(SetSystemClock(Midnight(now) + time) ? dos::kAccepted : dos::kRejected);
}

// The record is written before the write it guards; one that cannot be
// written (no state folder) leaves the test unguarded, as before.
void HostPc::BeforeWrite(bool systemClock) {
  if (!record_) {
    TestRecord record;
    record.bootId = devices_->bootId();
    const nanoseconds boot = devices_->bootNow();
    const LocalNanoseconds local = devices_->localNow();
    // The RTC's reading, half a second on: its second began up to one before.
    const auto rtc = devices_->readRtc();
    const LocalNanoseconds rtcNow = rtc ? LocalNanoseconds{RtcInstant(*rtc) + milliseconds{500}}
                                        : local + rtcAheadOfLocalTime();
    record.rtcFromBoot = rtcNow.time_since_epoch() - boot;
    record.systemFromBoot = (local - devices_->utcOffsetAt(local)).time_since_epoch() - boot;
    record.scale = rtcScale_;
    record.century = Register(rtc::kCentury);
    record.clockStatus = devices_->clockStatus();
    record_ = record;
    devices_->holdRtc(true);
    SaveTestRecord(recordPath_, *record_);
  }
  if (systemClock && !record_->systemClockMoved) {
    record_->systemClockMoved = true;
    SaveTestRecord(recordPath_, *record_);
  }
}

// The kernel marks a system clock set as unsynchronised, which ends its
// 11-minute mode until the time daemon clears the mark; a test that set it
// gives the status back as found.
void HostPc::AfterTrueTimeRestored() {
  if (!record_ || trueClock_) return;
  if (record_->systemClockMoved && record_->clockStatus) {
    const auto now = devices_->clockStatus();
    if (now && *now != *record_->clockStatus && !devices_->setClockStatus(*record_->clockStatus)) {
      clockStatusNote_ =
          "the system clock stays marked unsynchronised until the time daemon resynchronises it";
    }
  }
  RemoveTestRecord(recordPath_);
  record_.reset();
  devices_->holdRtc(false);
}

bool HostPc::TestOpen() const {
  return record_.has_value();
}

bool HostPc::ChipStopped() {
  const uint8_t divider = Register(rtc::kRegA) & rtc::kRegADividerMask;
  const bool reset = (divider & rtc::kRegADividerReset) == rtc::kRegADividerReset;
  return reset || (Register(rtc::kRegB) & rtc::kRegBSet) != 0;
}

// SET is cleared first: the driver's own write puts register B back as it
// found it, SET included.
bool HostPc::SetChipGoing() {
  const uint8_t regB = Register(rtc::kRegB);
  if ((regB & rtc::kRegBSet) != 0) {
    devices_->out(kRtcDataPort, static_cast<uint8_t>(regB & ~rtc::kRegBSet));
  }
  return PutTrueTimeOnRtc();
}

std::optional<std::string> HostPc::RepairUnfinishedTest() {
  const auto found = LoadTestRecord(recordPath_);
  if (!found) return std::nullopt;
  record_.reset();
  const bool sameBoot = !found->bootId.empty() && found->bootId == devices_->bootId();
  const std::string century =
      std::to_string(found->century >> 4) + std::to_string(found->century & 0x0F) + "h";
  // Running, SET clear, the century byte as found: known in any boot.
  const uint8_t regB = Register(rtc::kRegB);
  if ((regB & rtc::kRegBSet) != 0) {
    devices_->out(kRtcDataPort, static_cast<uint8_t>(regB & ~rtc::kRegBSet));
  }
  SetCenturyByte(found->century);
  std::string line;
  if (!sameBoot) {
    const uint8_t regA = Register(rtc::kRegA) & ~rtc::kRegAUpdateInProgress;
    devices_->out(kRtcDataPort,
                  static_cast<uint8_t>((regA & ~rtc::kRegADividerMask) | rtc::kRegADivider32kHz));
    line =
        "a test of an earlier boot did not finish: the RTC was set running with its century byte "
        "(32h) " +
        century +
        " as found; the time it and the system clock had then cannot be known now: check both "
        "(date; hwclock --show) and set them if they are wrong";
  } else {
    bool systemBack = true;
    if (found->systemClockMoved) {
      const nanoseconds utc = devices_->bootNow() + found->systemFromBoot;
      // The local time of that UTC: the offset asked twice, as it may differ
      // on either side of a change of summer time.
      const LocalNanoseconds guess{utc + devices_->utcOffsetAt(LocalNanoseconds{utc})};
      systemBack = devices_->setLocalNow(LocalNanoseconds{utc + devices_->utcOffsetAt(guess)});
      if (systemBack && found->clockStatus) devices_->setClockStatus(*found->clockStatus);
    }
    trueClock_.reset();
    const LocalNanoseconds rtcTruth{devices_->bootNow() + found->rtcFromBoot};
    const bool rtcBack = PutOnRtcInPhase(rtcTruth - devices_->localNow());
    line = std::string{"a test did not finish: "} +
           (rtcBack ? "the RTC was put back on its true time" : "the RTC could not be set") +
           " in " + std::string{RtcScaleText(found->scale)} + ", running, century byte (32h) " +
           century +
           (found->systemClockMoved
                ? (systemBack ? ", and the system clock on its true time"
                              : "; the system clock could not be set back: check it (date)")
                : "");
  }
  RemoveTestRecord(recordPath_);
  devices_->holdRtc(false);
  return line;
}

std::optional<std::string> HostPc::TestRefusal() {
  const year_month_day today{floor<days>(devices_->localNow())};
  const int year = static_cast<int>(today.year());
  if (!IsValidDosDate(static_cast<uint16_t>(year), static_cast<uint8_t>(unsigned{today.month()}),
                      static_cast<uint8_t>(unsigned{today.day()}))) {
    return "the system clock's year " + std::to_string(year) +
           " is outside the dates DOS holds (1980-2099): a test could not put the true date "
           "back, so none is run";
  }
  const auto rtc = devices_->readRtc();
  if (!rtc) {
    return std::string{
        "the kernel's RTC driver cannot read the RTC: a test could not put the "
        "true date back, so none is run"};
  }
  const int byte = BcdValue(Register(rtc::kCentury), 99);
  constexpr int kFirstCentury = 19, kLastCentury = 21;
  if (byte >= kFirstCentury && byte <= kLastCentury && byte != rtc->year / kYearsPerCentury) {
    return "the RTC's century byte (32h) says " + std::to_string(byte) +
           "xx but the kernel's RTC driver reads the year " + std::to_string(rtc->year) +
           ": a test could not put the true date back, so none is run";
  }
  return std::nullopt;
}

}  // namespace kronvel
