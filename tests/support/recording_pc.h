// SPDX-License-Identifier: MIT
#pragma once

// RecordingPc: a scripted machine for tests of code that talks to `Pc`.
//
// It answers every operation from a script and records every operation in
// order, so a test can assert an exact protocol: the order of polls, index
// writes, pauses, interrupt masking and the registers passed to each service.
//
// Port reads, first match wins:
//   1. values queued for the port with queueIn(), in order;
//   2. a reader installed with onIn();
//   3. for the RTC data port, the built-in register file `cmos`, indexed by the
//      last byte written to the index port (bit 7, the NMI mask, stripped);
//      writes to the data port store into the same file;
//   4. otherwise kOpenBus, what an unused port reads as.
//
// Software interrupts, by vector and the function number in AH at the call:
//   1. services queued with queueIntr(), each answering one call;
//   2. a service installed with onIntr();
//   3. otherwise the registers come back unchanged.
//
// What a test usually needs:
//   pc.cmos[rtc::kRegD] = 0x80;                  // a register to read
//   pc.onIntr(kDosVector, dos::kGetDate, [](Regs& r) { r.cx = 1999; });
//   ... run the code ...
//   pc.summary()          // "cli nop*3 cli out 70h=0Ah nop*3 in 71h=26h ..."
//   pc.interrupts()       // every INT with registers in and out
//   pc.calls(kBiosTimeVector, bios::kSetRtcDate).at(0).regsIn.cx
//   pc.ops(OpKind::kOut)  // only the port writes
// Every recorded op also carries the interrupt flag as it stood at that op,
// so "this read ran with interrupts enabled" is one field to check.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "pc/regs.h"
#include "pc/rtc_registers.h"

namespace kronvel {

enum class OpKind { kIn, kOut, kDisableInterrupts, kEnableInterrupts, kNop, kShortJump, kIntr };

// One recorded operation. Only the fields of its kind are meaningful.
struct PcOp {
  OpKind kind = OpKind::kNop;
  uint16_t port = 0;  // in, out
  uint8_t value = 0;  // in: the byte returned; out: the byte written
  uint8_t vector = 0;
  Regs regsIn{};                  // intr: as the caller passed them
  Regs regsOut{};                 // intr: as the service left them
  bool interruptsEnabled = true;  // the interrupt flag at the op (after it, for cli and sti)

  // The function number the caller passed in AH.
  constexpr uint8_t function() const { return regsIn.ah(); }

  friend bool operator==(const PcOp&, const PcOp&) = default;
};

// "in 71h=80h", "out 70h=0Ah", "cli", "sti", "nop", "jmp", "int 1Ah/04h".
std::string ToString(const PcOp& op);
// "AX=0400h BX=0000h CX=1999h DX=1231h CF=0".
std::string ToString(const Regs& regs);
// The ops joined by spaces, with a run of n equal ops written "op*n".
std::string Summarize(std::span<const PcOp> ops);
// The calls of one service (vector and AH) in a trace, in order.
std::vector<PcOp> ServiceCalls(std::span<const PcOp> trace, uint8_t vector, uint8_t function);

// Readable failure messages in GoogleTest.
void PrintTo(const PcOp& op, std::ostream* os);
void PrintTo(const Regs& regs, std::ostream* os);

class RecordingPc final : public Pc {
 public:
  using PortReader = std::function<uint8_t()>;
  using PortWriter = std::function<void(uint8_t)>;
  using Service = std::function<void(Regs&)>;

  static constexpr uint8_t kOpenBus = 0xFF;

  // The RTC's registers behind the index and data ports (see the header comment).
  std::array<uint8_t, rtc::kCmosSize> cmos{};

  // --- Port script.
  void queueIn(uint16_t port, std::initializer_list<uint8_t> values);
  void queueIn(uint16_t port, uint8_t value, std::size_t count);
  void onIn(uint16_t port, PortReader reader);
  // Called after a write to `port` is recorded (and stored, for the RTC ports).
  void onOut(uint16_t port, PortWriter writer);
  // The RTC register the index port selects now.
  uint8_t selectedRtcIndex() const { return rtcIndex_; }

  // --- Interrupt script.
  void onIntr(uint8_t vector, uint8_t function, Service service);
  void queueIntr(uint8_t vector, uint8_t function, Service service);
  // Queues a call that returns exactly `result`, whatever was passed in.
  void queueIntr(uint8_t vector, uint8_t function, Regs result);

  // --- The record.
  const std::vector<PcOp>& trace() const { return trace_; }
  std::vector<PcOp> ops(OpKind kind) const;
  std::vector<PcOp> interrupts() const { return ops(OpKind::kIntr); }
  // The calls of one service, in order.
  std::vector<PcOp> calls(uint8_t vector, uint8_t function) const {
    return ServiceCalls(trace_, vector, function);
  }
  std::string summary() const { return Summarize(trace_); }
  void clearTrace() { trace_.clear(); }
  // The interrupt flag as the last CLI or STI left it; a machine starts with it set.
  bool interruptsEnabled() const { return interruptsEnabled_; }

  // --- Pc
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  void disableInterrupts() override;
  void enableInterrupts() override;
  void nop() override;
  void shortJump() override;
  void intr(uint8_t vector, Regs& regs) override;

 private:
  using ServiceKey = std::pair<uint8_t, uint8_t>;  // vector, AH

  uint8_t answerIn(uint16_t port);
  PcOp& record(OpKind kind, uint16_t port = 0, uint8_t value = 0);

  std::map<uint16_t, std::deque<uint8_t>> inQueues_;
  std::map<uint16_t, PortReader> inReaders_;
  std::map<uint16_t, PortWriter> outWriters_;
  std::map<ServiceKey, std::deque<Service>> serviceQueues_;
  std::map<ServiceKey, Service> services_;
  std::vector<PcOp> trace_;
  uint8_t rtcIndex_ = 0;
  bool interruptsEnabled_ = true;
};

}  // namespace kronvel
