// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "pc/pc.h"
#include "recording_pc.h"

namespace kronvel::testing {

// Passes every operation on to a real machine and records it as RecordingPc
// does, so a test on the emulated PC can also check the order of the calls.
class TracingPc final : public Pc {
 public:
  explicit TracingPc(Pc& machine) : machine_(machine) {}

  const std::vector<PcOp>& trace() const { return trace_; }
  void clearTrace() { trace_.clear(); }
  // The service calls of one function, in order.
  std::vector<PcOp> calls(uint8_t vector, uint8_t function) const {
    return ServiceCalls(trace_, vector, function);
  }

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  void disableInterrupts() override;
  void enableInterrupts() override;
  void nop() override;
  void shortJump() override;
  void intr(uint8_t vector, Regs& regs) override;

 private:
  Pc& machine_;
  std::vector<PcOp> trace_;
};

}  // namespace kronvel::testing
