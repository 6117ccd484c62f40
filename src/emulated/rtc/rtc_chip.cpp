// SPDX-License-Identifier: MIT
#include "emulated/rtc/rtc_chip.h"

#include <algorithm>

#include "pc/bcd_digits.h"

namespace kronvel {
namespace {

using std::chrono::nanoseconds;
constexpr nanoseconds kUpdatePeriod = std::chrono::seconds{1};
constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kTimeBaseHz = 32768;
// What the chip with a century byte loads into it at the year's 99 -> 00.
constexpr int kLoadedCentury = 20;

// Periodic taps, in cycles of the 32.768 kHz time base, by RS3-RS0: none for
// 0000; 0001 and 0010 give 256 and 128 Hz on this time base, as 1000 and 1001
// do; 0011 to 1111 give 8192 Hz (122.070 us) down to 2 Hz (500 ms).
constexpr int64_t PeriodicTapCycles(uint8_t rate) {
  if (rate == 0) return 0;
  if (rate <= 2) return int64_t{64} << rate;
  return int64_t{1} << (rate - 1);
}

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

nanoseconds PositionInSecond(nanoseconds sincePhase) {
  const nanoseconds r = sincePhase % kUpdatePeriod;
  return r < nanoseconds{0} ? r + kUpdatePeriod : r;
}

// Cycles of the time base in `span`, split so that centuries do not overflow.
int64_t TimeBaseCycles(nanoseconds span) {
  const int64_t ns = span.count();
  const int64_t seconds = FloorDiv(ns, kNanosPerSecond);
  const int64_t rest = ns - seconds * kNanosPerSecond;
  return seconds * kTimeBaseHz + rest * kTimeBaseHz / kNanosPerSecond;
}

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

RtcChip::RtcChip(std::chrono::local_time<std::chrono::seconds> start, RtcChipModel model)
    : model_(model), phase_(-kUpdateCycle) {
  using namespace std::chrono;
  const local_days day = floor<days>(start);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{start - day};
  const int fullYear = static_cast<int>(date.year());

  ram_[rtc::kSeconds] = ToPackedBcd(static_cast<int>(time.seconds().count()));
  ram_[rtc::kMinutes] = ToPackedBcd(static_cast<int>(time.minutes().count()));
  ram_[rtc::kHours] = ToPackedBcd(static_cast<int>(time.hours().count()));
  ram_[rtc::kDayOfWeek] = static_cast<uint8_t>(weekday{day}.c_encoding() + 1);
  ram_[rtc::kDayOfMonth] = ToPackedBcd(static_cast<int>(static_cast<unsigned>(date.day())));
  ram_[rtc::kMonth] = ToPackedBcd(static_cast<int>(static_cast<unsigned>(date.month())));
  ram_[rtc::kYear] = ToPackedBcd(fullYear % 100);
  ram_[CenturyByteOf(model.century)] = ToPackedBcd(fullYear / 100);
  ram_[rtc::kRegA] = rtc::kRegAPowerOn;
  ram_[rtc::kRegB] = rtc::kRegBPowerOn;
}

RtcChip::RtcChip(const RtcState& saved, RtcChipModel model, nanoseconds off) : model_(model) {
  Restore(saved, off);
}

RtcState RtcChip::Save(nanoseconds now) const {
  RtcChip probe = *this;
  probe.Sync(now);
  return {.ram = probe.ram_,
          .untilUpdate = kUpdatePeriod - PositionInSecond(now - probe.phase_),
          .heldPosition = probe.heldPosition_,
          .flags = probe.flags_,
          .fallBackDone = probe.fallBackDone_,
          .oscillatorStopped = probe.oscillatorStopped_};
}

void RtcChip::PowerCycle(nanoseconds now, nanoseconds off) {
  Restore(Save(now), off);
}

void RtcChip::Restore(const RtcState& saved, nanoseconds off) {
  ram_ = saved.ram;
  flags_ = saved.flags;
  fallBackDone_ = saved.fallBackDone;
  heldPosition_ = saved.heldPosition;
  oscillatorStopped_ = saved.oscillatorStopped;
  // The state is as of `off` before machine time 0. Everything due over the
  // gap (updates, the periodic flag) is applied at the first access, by the
  // same rules as with the power on.
  const nanoseconds saveInstant = -off;
  phase_ = saveInstant + saved.untilUpdate - kUpdatePeriod;
  applied_ = UpdatesDueAt(saveInstant);
  synced_ = saveInstant;
}

void RtcChip::Select(uint8_t indexPortByte) {
  index_ = indexPortByte & rtc::kIndexMask;
  nmiMasked_ = (indexPortByte & rtc::kIndexNmiMask) != 0;
}

uint8_t RtcChip::ReadData(nanoseconds now) {
  Sync(now);
  const uint8_t value = Register(index_, now);
  // "All flag bits are cleared after register C is read."
  if (index_ == rtc::kRegC) flags_ = 0;
  return value;
}

void RtcChip::WriteData(nanoseconds now, uint8_t value) {
  Sync(now);
  Store(index_, value, now);
}

uint8_t RtcChip::Peek(uint8_t index, nanoseconds now) const {
  RtcChip probe = *this;
  probe.Sync(now);
  return probe.Register(index & rtc::kIndexMask, now);
}

RtcChip::Bytes RtcChip::Snapshot(nanoseconds now) const {
  RtcChip probe = *this;
  probe.Sync(now);
  Bytes bytes{};
  for (size_t index = 0; index < bytes.size(); ++index) {
    bytes[index] = probe.Register(static_cast<uint8_t>(index), now);
  }
  return bytes;
}

void RtcChip::SetOscillatorStopped(nanoseconds now, bool stopped) {
  Sync(now);
  const bool ran = ChainRuns();
  oscillatorStopped_ = stopped;
  ChainChanged(ran, now);
}

void RtcChip::Sync(nanoseconds now) {
  if (now < synced_) return;
  // Nothing rises while the chain stands; updates that fall while SET holds
  // them are lost, as on the chip: time does not catch up afterwards.
  if (ChainRuns()) {
    // "PF is set to a 1 independent of the state of the PIE bit" at each edge of the tap.
    if (PeriodicEdgeBetween(synced_, now)) flags_ |= rtc::kRegCPeriodic;
    const int64_t due = UpdatesDueAt(now);
    if (due > applied_ && Counting()) {
      RtcCountingBytes bytes = CountingBytes(ram_);
      const RtcUpdatesDone done =
          ApplyRtcUpdates(bytes, fallBackDone_, UpdateRules(), due - applied_);
      StoreCountingBytes(ram_, bytes);
      if (done.centuries > 0) CarryCentury(done.centuries);
      // "UF is set after each update cycle"; AF when "the current time has
      // matched the alarm time".
      flags_ |= rtc::kRegCUpdateEnded;
      if (done.alarmMatched) flags_ |= rtc::kRegCAlarm;
    }
    applied_ = std::max(applied_, due);
  }
  synced_ = now;
}

void RtcChip::CarryCentury(int64_t centuries) {
  switch (model_.century) {
    case CenturyMode::kChip:
      // "Automatically load the BCD value 20": a fixed value, not a count.
      ram_[rtc::kCentury] = RtcEncode(kLoadedCentury, Mode());
      return;
    case CenturyMode::kCounter:
      ram_[rtc::kCenturyCounter] =
          AdvanceCenturyByte(ram_[rtc::kCenturyCounter], Mode(), centuries);
      return;
    case CenturyMode::kRam:
    case CenturyMode::kRam37h:
      return;  // plain RAM: nothing carries it
  }
}

uint8_t RtcChip::Register(uint8_t index, nanoseconds now) const {
  switch (index) {
    case rtc::kRegA:
      return static_cast<uint8_t>((ram_[rtc::kRegA] & ~rtc::kRegAUpdateInProgress) |
                                  (UpdateInProgress(now) ? rtc::kRegAUpdateInProgress : 0));
    case rtc::kRegC: {
      // "IRQF = PF x PIE + AF x AIE + UF x UIE": each flag sits at its enable's bit.
      const bool request = (flags_ & ram_[rtc::kRegB] & rtc::kRegBInterruptEnables) != 0;
      return static_cast<uint8_t>(flags_ | (request ? rtc::kRegCInterruptRequest : 0));
    }
    case rtc::kRegD:
      return oscillatorStopped_ ? 0 : rtc::kRegDValidRamAndTime;
    default:
      return ram_[index];
  }
}

void RtcChip::Store(uint8_t index, uint8_t value, nanoseconds now) {
  switch (index) {
    case rtc::kRegA: {
      const bool ran = ChainRuns();
      ram_[rtc::kRegA] = value & ~rtc::kRegAUpdateInProgress;  // UIP is read-only
      ChainChanged(ran, now);
      return;
    }
    case rtc::kRegB:
      // UIE "is cleared when the SET bit goes high".
      ram_[rtc::kRegB] = (value & rtc::kRegBSet) != 0
                             ? static_cast<uint8_t>(value & ~rtc::kRegBUpdateEndedInterrupt)
                             : value;
      return;
    case rtc::kRegC:
    case rtc::kRegD:
      return;  // read-only
    default:
      ram_[index] = value;
  }
}

void RtcChip::ChainChanged(bool ran, nanoseconds now) {
  const bool runs = ChainRuns();
  if (ran && !runs) heldPosition_ = PositionInSecond(now - phase_);
  // "A pattern of 11X ... holds the countdown chain in reset": taken up again,
  // it begins its first update half a second later.
  if ((ram_[rtc::kRegA] & rtc::kRegADividerReset) == rtc::kRegADividerReset) {
    heldPosition_ = kUpdatePeriod - kFirstUpdateAfterReset;
  }
  if (!ran && runs) {
    phase_ = now - heldPosition_;
    applied_ = UpdatesDueAt(now);
  }
}

int64_t RtcChip::UpdatesDueAt(nanoseconds now) const {
  return FloorDiv((now - phase_ - kUpdateCycle).count(), nanoseconds{kUpdatePeriod}.count());
}

bool RtcChip::PeriodicEdgeBetween(nanoseconds from, nanoseconds to) const {
  const int64_t tap = PeriodicTapCycles(ram_[rtc::kRegA] & rtc::kRegARateMask);
  if (tap == 0 || to <= from) return false;
  return FloorDiv(TimeBaseCycles(to - phase_), tap) > FloorDiv(TimeBaseCycles(from - phase_), tap);
}

bool RtcChip::ChainRuns() const {
  // "A pattern of 010 is the only combination of bits that turn the oscillator
  // on and allow the RTC to keep time."
  return !oscillatorStopped_ &&
         (ram_[rtc::kRegA] & rtc::kRegADividerMask) == rtc::kRegADivider32kHz;
}

bool RtcChip::Counting() const {
  return ChainRuns() && (ram_[rtc::kRegB] & rtc::kRegBSet) == 0;
}

bool RtcChip::UpdateInProgress(nanoseconds now) const {
  if (updateFlagStuck_) return true;
  // "UIP is cleared by setting SET"; a chip that does not count never updates.
  if (!Counting()) return false;
  const nanoseconds position = PositionInSecond(now - phase_);
  return position >= kUpdatePeriod - kUpdateLead || position < kUpdateCycle;
}

RtcDataMode RtcChip::Mode() const {
  const uint8_t b = ram_[rtc::kRegB];
  return {(b & rtc::kRegBBinary) != 0, (b & rtc::kRegB24Hour) != 0};
}

RtcUpdateRules RtcChip::UpdateRules() const {
  return {Mode(),
          (ram_[rtc::kRegB] & rtc::kRegBDaylightSaving) != 0,
          model_.spring,
          {ram_[rtc::kSecondsAlarm], ram_[rtc::kMinutesAlarm], ram_[rtc::kHoursAlarm]}};
}

}  // namespace kronvel
