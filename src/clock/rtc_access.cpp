// SPDX-License-Identifier: MIT
#include "clock/rtc_access.h"

#include "clock/bcd.h"
#include "pc/rtc_registers.h"

namespace kronvel {
namespace {

void Nops(Pc& pc, int count) {
  for (int i = 0; i < count; ++i) pc.nop();
}

// I/O recovery between the index write and the data access.
void RecoveryPause(Pc& pc) {
  pc.shortJump();
  pc.shortJump();
}

// Leaves with interrupts disabled once register A shows no update in progress.
// The clock sets the flag 244 us before an update and keeps it for about 2 ms,
// so a running clock clears it within a few polls. A stuck clock gets 16384
// polls and is then accessed anyway, with interrupts enabled by the last poll.
void WaitWhileUpdating(Pc& pc) {
  pc.disableInterrupts();
  for (int poll = 0; poll < kRtcUpdateWaitPolls; ++poll) {
    Nops(pc, 3);
    pc.disableInterrupts();
    pc.out(kRtcIndexPort, rtc::kRegA);
    Nops(pc, 3);
    if ((pc.in(kRtcDataPort)&rtc::kRegAUpdateInProgress) == 0) return;
    pc.enableInterrupts();
  }
}

}  // namespace

uint8_t ReadRtcRegister(Pc& pc, uint8_t index) {
  WaitWhileUpdating(pc);
  pc.out(kRtcIndexPort, index);
  RecoveryPause(pc);
  const uint8_t raw = pc.in(kRtcDataPort);
  RecoveryPause(pc);
  pc.enableInterrupts();
  return BcdToBin(raw);
}

void WriteRtcRegister(Pc& pc, uint8_t index, uint8_t value) {
  const uint8_t encoded = BinToBcd(value);
  WaitWhileUpdating(pc);
  pc.out(kRtcIndexPort, index);
  RecoveryPause(pc);
  pc.out(kRtcDataPort, encoded);
  RecoveryPause(pc);
  pc.enableInterrupts();
}

uint8_t ReadRtcDataPort(Pc& pc) {
  Nops(pc, 5);
  return BcdToBin(pc.in(kRtcDataPort));
}

void ReadRtcBytes(Pc& pc, std::span<const uint8_t> indices, std::span<uint8_t> bytes) {
  WaitWhileUpdating(pc);
  for (size_t i = 0; i < indices.size() && i < bytes.size(); ++i) {
    pc.out(kRtcIndexPort, indices[i]);
    RecoveryPause(pc);
    bytes[i] = pc.in(kRtcDataPort);
  }
  pc.enableInterrupts();
}

void WriteRtcBytes(Pc& pc, std::span<const uint8_t> indices, std::span<const uint8_t> bytes) {
  const auto write = [&pc](uint8_t index, uint8_t value) {
    pc.out(kRtcIndexPort, index);
    RecoveryPause(pc);
    pc.out(kRtcDataPort, value);
  };
  WaitWhileUpdating(pc);
  pc.out(kRtcIndexPort, rtc::kRegB);
  RecoveryPause(pc);
  uint8_t regB = pc.in(kRtcDataPort);
  write(rtc::kRegB, static_cast<uint8_t>(regB | rtc::kRegBSet));
  for (size_t i = 0; i < indices.size() && i < bytes.size(); ++i) {
    if (indices[i] == rtc::kRegB) {
      regB = bytes[i];
    } else {
      write(indices[i], bytes[i]);
    }
  }
  write(rtc::kRegB, regB);
  pc.enableInterrupts();
}

}  // namespace kronvel
