// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

#include "pc/regs.h"
#include "recording_pc.h"

namespace kronvel {

// The registers of a clock service in the order the services list them.
inline Regs ByteRegs(uint8_t ch, uint8_t cl, uint8_t dh, uint8_t dl) {
  Regs r;
  r.setCh(ch);
  r.setCl(cl);
  r.setDh(dh);
  r.setDl(dl);
  return r;
}

// "CX=1999h DX=1231h", and " CF" when the carry flag is set: BCD registers read as they mean.
inline std::string CxDxText(const Regs& r) {
  std::ostringstream text;
  text << std::uppercase << std::hex << std::setfill('0') << "CX=" << std::setw(4) << r.cx
       << "h DX=" << std::setw(4) << r.dx << 'h' << (r.carry ? " CF" : "");
  return text.str();
}

// The registers a caller passes when a service takes nothing but its function number.
inline Regs FunctionOnly(uint8_t function) {
  Regs r;
  r.setAh(function);
  return r;
}

// The routine made exactly one call, of this service, and touched nothing else.
// Returns the call for further checks.
inline PcOp ExpectSingleCall(const RecordingPc& pc, uint8_t vector, uint8_t function) {
  const auto& trace = pc.trace();
  EXPECT_EQ(trace.size(), 1u) << pc.summary();
  if (trace.empty()) return PcOp{};
  EXPECT_EQ(trace[0].kind, OpKind::kIntr);
  EXPECT_EQ(trace[0].vector, vector);
  EXPECT_EQ(trace[0].function(), function);
  return trace[0];
}

}  // namespace kronvel
