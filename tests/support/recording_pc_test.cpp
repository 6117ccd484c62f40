// SPDX-License-Identifier: MIT
#include "recording_pc.h"

#include <gtest/gtest.h>

#include "pc/services.h"

namespace kronvel {
namespace {

// These tests script a fake machine, drive it through its port, interrupt and flag operations, and
// check both the answers and the recorded trace. Each test builds its own machine, so no queue,
// reader or selected RTC index carries over. The port tests pin the order in which answer sources
// are tried, and the interrupt tests do the same for services. The record tests then check what
// the trace holds and how it is summarised.
constexpr uint16_t kOtherPort = 0x61;

TEST(RecordingPcPorts, QueuedValuesComeFirstThenTheReaderThenTheRegisterFile) {
  RecordingPc pc;
  pc.cmos[rtc::kRegD] = 0x80;
  pc.out(kRtcIndexPort, rtc::kRegD);
  pc.queueIn(kRtcDataPort, {0x11, 0x22});
  EXPECT_EQ(pc.in(kRtcDataPort), 0x11);
  EXPECT_EQ(pc.in(kRtcDataPort), 0x22);
  // Both queued bytes are spent, so the read falls through to the register selected by the earlier
  // index write.
  EXPECT_EQ(pc.in(kRtcDataPort), 0x80);

  int reads = 0;
  pc.onIn(kRtcDataPort, [&] { return static_cast<uint8_t>(++reads); });
  // Queued after the reader is installed, yet answered first. The reader isn't run meanwhile, so
  // its counter still yields 1 on the third read.
  pc.queueIn(kRtcDataPort, 0x33, 2);
  EXPECT_EQ(pc.in(kRtcDataPort), 0x33);
  EXPECT_EQ(pc.in(kRtcDataPort), 0x33);
  EXPECT_EQ(pc.in(kRtcDataPort), 1);
  EXPECT_EQ(pc.in(kRtcDataPort), 2);
}

TEST(RecordingPcPorts, UnscriptedPortsReadAsOpenBus) {
  RecordingPc pc;
  EXPECT_EQ(pc.in(kOtherPort), RecordingPc::kOpenBus);
  EXPECT_EQ(pc.in(kRtcIndexPort), RecordingPc::kOpenBus);
}

TEST(RecordingPcPorts, IndexPortSelectsWithoutTheNmiBitAndDataPortStores) {
  RecordingPc pc;
  pc.out(kRtcIndexPort, rtc::kIndexNmiMask | rtc::kCentury);
  EXPECT_EQ(pc.selectedRtcIndex(), rtc::kCentury);
  pc.out(kRtcDataPort, 0x20);
  EXPECT_EQ(pc.cmos[rtc::kCentury], 0x20);
  EXPECT_EQ(pc.in(kRtcDataPort), 0x20);
}

TEST(RecordingPcPorts, WriterSeesEveryWriteToItsPort) {
  RecordingPc pc;
  std::vector<uint8_t> written;
  pc.onOut(kOtherPort, [&](uint8_t v) { written.push_back(v); });
  pc.out(kOtherPort, 1);
  pc.out(kRtcIndexPort, 2);
  pc.out(kOtherPort, 3);
  EXPECT_EQ(written, (std::vector<uint8_t>{1, 3}));
}

TEST(RecordingPcInterrupts, QueuedAnswersComeFirstThenTheServiceThenNothing) {
  RecordingPc pc;
  pc.onIntr(kDosVector, dos::kGetDate, [](Regs& r) { r.cx = 2000; });
  Regs queued;
  queued.cx = 1999;
  pc.queueIntr(kDosVector, dos::kGetDate, queued);

  Regs first;
  first.setAh(dos::kGetDate);
  first.bx = 0x1234;
  pc.intr(kDosVector, first);
  // The AH and BX set by the caller are overwritten too, not just CX.
  EXPECT_EQ(first, queued) << "a queued result replaces every register";

  Regs second;
  second.setAh(dos::kGetDate);
  pc.intr(kDosVector, second);
  EXPECT_EQ(second.cx, 2000);

  Regs unknown;
  unknown.setAh(dos::kGetTime);
  unknown.dx = 0x5678;
  // intr() takes the registers by reference, so the comparison needs a copy made before the call.
  const Regs passed = unknown;
  pc.intr(kDosVector, unknown);
  EXPECT_EQ(unknown, passed);
}

TEST(RecordingPcInterrupts, ServicesAreKeyedByVectorAndAh) {
  RecordingPc pc;
  pc.onIntr(kBiosTimeVector, bios::kReadRtcDate, [](Regs& r) { r.cx = 0x1999; });
  Regs sameAhOtherVector;
  sameAhOtherVector.setAh(bios::kReadRtcDate);
  pc.intr(kDosVector, sameAhOtherVector);
  EXPECT_EQ(sameAhOtherVector.cx, 0);
}

TEST(RecordingPcRecord, RecordsRegistersInAndOutAndTheInterruptFlag) {
  RecordingPc pc;
  pc.onIntr(kBiosTimeVector, bios::kReadTickCount, [](Regs& r) { r.dx = 0x42; });
  pc.disableInterrupts();
  pc.in(kRtcDataPort);
  pc.enableInterrupts();
  Regs r;
  r.setAh(bios::kReadTickCount);
  pc.intr(kBiosTimeVector, r);

  const auto& trace = pc.trace();
  // Fatal on mismatch, because the indexing below would run past a shorter trace. The order is
  // cli, in, sti, int.
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_FALSE(trace[1].interruptsEnabled);
  EXPECT_TRUE(trace[3].interruptsEnabled);
  EXPECT_EQ(trace[3].regsIn.dx, 0);
  EXPECT_EQ(trace[3].regsOut.dx, 0x42);
  EXPECT_EQ(pc.calls(kBiosTimeVector, bios::kReadTickCount).size(), 1u);
  EXPECT_TRUE(pc.calls(kDosVector, bios::kReadTickCount).empty());
}

TEST(RecordingPcRecord, WhatAServiceDoesOnTheMachineFollowsItsCall) {
  RecordingPc pc;
  // The nested read appends to the trace while the call is still in progress. That can reallocate
  // the vector, so a reference to the call's op must not be used after the service runs.
  pc.onIntr(kDosVector, dos::kGetTime, [&](Regs&) { pc.in(kOtherPort); });
  Regs r;
  r.setAh(dos::kGetTime);
  pc.intr(kDosVector, r);
  EXPECT_EQ(pc.summary(), "int 21h/2Ch in 61h=FFh");
}

TEST(RecordingPcRecord, SummaryWritesRunsOfEqualOpsOnce) {
  RecordingPc pc;
  pc.disableInterrupts();
  for (int i = 0; i < 3; ++i) pc.nop();
  pc.out(kRtcIndexPort, rtc::kRegA);
  // Same port but a different value, so the two writes aren't equal and don't collapse into a run.
  pc.out(kRtcIndexPort, rtc::kRegD);
  pc.shortJump();
  pc.enableInterrupts();
  EXPECT_EQ(pc.summary(), "cli nop*3 out 70h=0Ah out 70h=0Dh jmp sti");
  pc.clearTrace();
  EXPECT_EQ(pc.summary(), "");
}

}  // namespace
}  // namespace kronvel
