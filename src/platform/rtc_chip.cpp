/*
 * Keeps a CMOS clock's registers as bytes and brings them up to date only when they are used, with
 * no timer. Select latches a register index, and ReadData and WriteData then act on that index.
 * Both first call Sync, which turns the time since phase_ into whole one-second updates and
 * applies those not yet counted in applied_. A write to register A, register B or the oscillator
 * switch changes how later updates count, so the updates already due must be applied before it.
 */
#include "platform/rtc_chip.h"

#include "platform/bcd_digits.h"

namespace kronvel {
namespace {

using std::chrono::nanoseconds;
constexpr std::chrono::seconds kUpdatePeriod{1};

RtcCountingBytes CountingBytes(const std::array<uint8_t, rtc::kCmosSize>& ram) {
  return {ram[rtc::kSeconds],    ram[rtc::kMinutes], ram[rtc::kHours], ram[rtc::kDayOfWeek],
          ram[rtc::kDayOfMonth], ram[rtc::kMonth],   ram[rtc::kYear]};
}

void StoreCountingBytes(std::array<uint8_t, rtc::kCmosSize>& ram, const RtcCountingBytes& b) {
  ram[rtc::kSeconds] = b.seconds;
  ram[rtc::kMinutes] = b.minutes;
  ram[rtc::kHours] = b.hours;
  ram[rtc::kDayOfWeek] = b.dayOfWeek;
  ram[rtc::kDayOfMonth] = b.dayOfMonth;
  ram[rtc::kMonth] = b.month;
  ram[rtc::kYear] = b.year;
}

}  // namespace

RtcChip::RtcChip(std::chrono::local_time<std::chrono::seconds> start, CenturyMode century)
    : century_(century) {
  using namespace std::chrono;
  const local_days day = floor<days>(start);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{start - day};
  const int fullYear = static_cast<int>(date.year());

  ram_[rtc::kSeconds] = ToPackedBcd(static_cast<int>(time.seconds().count()));
  ram_[rtc::kMinutes] = ToPackedBcd(static_cast<int>(time.minutes().count()));
  ram_[rtc::kHours] = ToPackedBcd(static_cast<int>(time.hours().count()));
  // c_encoding gives 0 for Sunday, so the stored day runs from 1 for Sunday to 7 for Saturday.
  ram_[rtc::kDayOfWeek] = static_cast<uint8_t>(weekday{day}.c_encoding() + 1);
  ram_[rtc::kDayOfMonth] = ToPackedBcd(static_cast<int>(static_cast<unsigned>(date.day())));
  ram_[rtc::kMonth] = ToPackedBcd(static_cast<int>(static_cast<unsigned>(date.month())));
  // The year is split over two bytes: 1999 stores 99 here and 19 in the century byte.
  ram_[rtc::kYear] = ToPackedBcd(fullYear % 100);
  ram_[rtc::kCentury] = ToPackedBcd(fullYear / 100);
  ram_[rtc::kRegA] = rtc::kRegAPowerOn;
  ram_[rtc::kRegB] = rtc::kRegBPowerOn;
}

void RtcChip::Select(uint8_t indexPortByte) {
  index_ = indexPortByte & rtc::kIndexMask;
  nmiMasked_ = (indexPortByte & rtc::kIndexNmiMask) != 0;
}

uint8_t RtcChip::ReadData(nanoseconds now) {
  Sync(now);
  return Register(index_, now);
}

void RtcChip::WriteData(nanoseconds now, uint8_t value) {
  Sync(now);
  Store(index_, value, now);
}

uint8_t RtcChip::Peek(uint8_t index, nanoseconds now) const {
  // Syncing a copy leaves the chip, its applied_ count and the selected index untouched.
  RtcChip probe = *this;
  probe.Sync(now);
  return probe.Register(index & rtc::kIndexMask, now);
}

void RtcChip::SetOscillatorStopped(nanoseconds now, bool stopped) {
  // Seconds up to now still count under the old state; the switch affects later ones only.
  Sync(now);
  oscillatorStopped_ = stopped;
}

void RtcChip::Sync(nanoseconds now) {
  const int64_t due = UpdatesDueAt(now);
  if (due <= applied_) return;
  // Updates that fall while the chip is not counting (SET, divider, oscillator)
  // are lost, as on the chip: time does not catch up afterwards.
  if (Counting()) {
    RtcCountingBytes bytes = CountingBytes(ram_);
    // The bytes advance by all the missed updates at once, and the rollovers from 99 to 00 on the
    // way come back as a count.
    const int64_t centuries = AdvanceRtcCounting(bytes, Mode(), due - applied_);
    StoreCountingBytes(ram_, bytes);
    if (century_ == CenturyMode::kChip && centuries > 0) {
      ram_[rtc::kCentury] = AdvanceCenturyByte(ram_[rtc::kCentury], Mode(), centuries);
    }
  }
  // Moved on even when nothing was counted, which is what drops the updates of a halted chip.
  applied_ = due;
}

uint8_t RtcChip::Register(uint8_t index, nanoseconds now) const {
  switch (index) {
    case rtc::kRegA:
      return static_cast<uint8_t>((ram_[rtc::kRegA] & ~rtc::kRegAUpdateInProgress) |
                                  (UpdateInProgress(now) ? rtc::kRegAUpdateInProgress : 0));
    case rtc::kRegC:
      return 0;  // no interrupt sources are modelled, so no flags are ever raised
    case rtc::kRegD:
      return oscillatorStopped_ ? 0 : rtc::kRegDValidRamAndTime;
    default:
      return ram_[index];
  }
}

void RtcChip::Store(uint8_t index, uint8_t value, nanoseconds now) {
  switch (index) {
    case rtc::kRegA: {
      const bool wasRunning = DividerRuns();
      ram_[rtc::kRegA] = value & ~rtc::kRegAUpdateInProgress;  // UIP is read-only
      if (!wasRunning && DividerRuns()) {
        // Restarting the divider sets a new phase: kFirstUpdateAfterReset from now, now - phase_
        // reaches one period and the first update falls due. applied_ restarts at 0 because it
        // counts from phase_.
        phase_ = now + kFirstUpdateAfterReset - kUpdatePeriod;
        applied_ = 0;
      }
      return;
    }
    case rtc::kRegC:
    case rtc::kRegD:
      return;  // read-only
    default:
      ram_[index] = value;
  }
}

int64_t RtcChip::UpdatesDueAt(nanoseconds now) const {
  // Whole periods only: 2.7 seconds after phase_ gives 2.
  return (now - phase_) / kUpdatePeriod;
}

bool RtcChip::DividerRuns() const {
  return (ram_[rtc::kRegA] & rtc::kRegADividerMask) == rtc::kRegADivider32kHz;
}

bool RtcChip::Counting() const {
  return !oscillatorStopped_ && DividerRuns() && (ram_[rtc::kRegB] & rtc::kRegBSet) == 0;
}

bool RtcChip::UpdateInProgress(nanoseconds now) const {
  if (updateFlagStuck_) return true;
  // "UIP is cleared by setting SET"; a chip that does not count never updates.
  if (!Counting()) return false;
  // The flag is up for the last part of each second and falls at the boundary, the same instant at
  // which Sync applies the update.
  const nanoseconds intoSecond = (now - phase_) % kUpdatePeriod;
  return intoSecond >= kUpdatePeriod - kUpdateLead - kUpdateCycle;
}

RtcDataMode RtcChip::Mode() const {
  // Read afresh from register B, so a new mode governs the next update; bytes already stored are
  // not converted.
  const uint8_t b = ram_[rtc::kRegB];
  return {(b & rtc::kRegBBinary) != 0, (b & rtc::kRegB24Hour) != 0};
}

}  // namespace kronvel
