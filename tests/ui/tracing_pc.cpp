// SPDX-License-Identifier: MIT
#include "tracing_pc.h"

namespace kronvel::testing {

// Every operation runs on machine_ first and joins trace_ only once it has returned, so entries
// stand in order of completion and a call that throws leaves none.
uint8_t TracingPc::in(uint16_t port) {
  const uint8_t value = machine_.in(port);
  trace_.push_back({.kind = OpKind::kIn, .port = port, .value = value});
  return value;
}

void TracingPc::out(uint16_t port, uint8_t value) {
  machine_.out(port, value);
  trace_.push_back({.kind = OpKind::kOut, .port = port, .value = value});
}

void TracingPc::disableInterrupts() {
  machine_.disableInterrupts();
  // Of all the records made here, this one alone sets interruptsEnabled; the others keep PcOp's
  // default.
  trace_.push_back({.kind = OpKind::kDisableInterrupts, .interruptsEnabled = false});
}

void TracingPc::enableInterrupts() {
  machine_.enableInterrupts();
  trace_.push_back({.kind = OpKind::kEnableInterrupts});
}

void TracingPc::nop() {
  machine_.nop();
  trace_.push_back({.kind = OpKind::kNop});
}

void TracingPc::shortJump() {
  machine_.shortJump();
  trace_.push_back({.kind = OpKind::kShortJump});
}

void TracingPc::intr(uint8_t vector, Regs& regs) {
  // Copied before the call, because the machine may write its results into the same regs.
  const Regs in = regs;
  machine_.intr(vector, regs);
  trace_.push_back({.kind = OpKind::kIntr, .vector = vector, .regsIn = in, .regsOut = regs});
}

}  // namespace kronvel::testing
