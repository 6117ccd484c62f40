// SPDX-License-Identifier: MIT
#include "recording_pc.h"

#include <iomanip>
#include <iterator>
#include <sstream>

namespace kronvel {
namespace {

// A byte or word in the "1Ah" notation of the trace.
std::string Hex(unsigned value, int digits) {
  std::ostringstream text;
  // setw sets a minimum width, so 1Ah with two digits prints "1Ah", 5 with four digits prints
  // "0005h", and a wider value prints in full.
  text << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << value << 'h';
  return text.str();
}

}  // namespace

std::string ToString(const PcOp& op) {
  switch (op.kind) {
    case OpKind::kIn:
      return "in " + Hex(op.port, 2) + "=" + Hex(op.value, 2);
    case OpKind::kOut:
      return "out " + Hex(op.port, 2) + "=" + Hex(op.value, 2);
    case OpKind::kDisableInterrupts:
      return "cli";
    case OpKind::kEnableInterrupts:
      return "sti";
    case OpKind::kNop:
      return "nop";
    case OpKind::kShortJump:
      return "jmp";
    case OpKind::kIntr:
      return "int " + Hex(op.vector, 2) + "/" + Hex(op.function(), 2);
  }
  // Reached only if kind holds a value that no case above handles.
  return "?";
}

std::string ToString(const Regs& r) {
  return "AX=" + Hex(r.ax, 4) + " BX=" + Hex(r.bx, 4) + " CX=" + Hex(r.cx, 4) +
         " DX=" + Hex(r.dx, 4) + " CF=" + (r.carry ? "1" : "0");
}

// Joins the operations with spaces and folds neighbours with equal text: three reads of 01h from
// port 64h and then a cli give "in 64h=01h*3 cli". Interrupt calls that differ only in registers
// outside the printed text fold together too. An empty span gives an empty string.
std::string Summarize(std::span<const PcOp> ops) {
  std::string text;
  for (auto it = ops.begin(); it != ops.end();) {
    const std::string token = ToString(*it);
    auto runEnd = std::next(it);
    while (runEnd != ops.end() && ToString(*runEnd) == token) ++runEnd;
    const auto run = std::distance(it, runEnd);
    if (!text.empty()) text += ' ';
    text += run > 1 ? token + "*" + std::to_string(run) : token;
    it = runEnd;
  }
  return text;
}

void PrintTo(const PcOp& op, std::ostream* os) {
  *os << ToString(op);
  if (op.kind == OpKind::kIntr) {
    *os << " [" << ToString(op.regsIn) << " -> " << ToString(op.regsOut) << "]";
  }
}

void PrintTo(const Regs& regs, std::ostream* os) {
  *os << ToString(regs);
}

// Values are appended, so repeated calls for a port extend its queue, and reads consume them in
// order.
void RecordingPc::queueIn(uint16_t port, std::initializer_list<uint8_t> values) {
  auto& queue = inQueues_[port];
  queue.insert(queue.end(), values.begin(), values.end());
}

void RecordingPc::queueIn(uint16_t port, uint8_t value, std::size_t count) {
  inQueues_[port].insert(inQueues_[port].end(), count, value);
}

// Replaces an earlier reader for the port. It is consulted only while the port's queue is empty.
void RecordingPc::onIn(uint16_t port, PortReader reader) {
  inReaders_[port] = std::move(reader);
}

void RecordingPc::onOut(uint16_t port, PortWriter writer) {
  outWriters_[port] = std::move(writer);
}

void RecordingPc::onIntr(uint8_t vector, uint8_t function, Service service) {
  services_[{vector, function}] = std::move(service);
}

// Each queued service answers one call, in order, ahead of the lasting service set by onIntr.
void RecordingPc::queueIntr(uint8_t vector, uint8_t function, Service service) {
  serviceQueues_[{vector, function}].push_back(std::move(service));
}

// Overwrites the whole register set, so registers the caller expects to survive must be present in
// result.
void RecordingPc::queueIntr(uint8_t vector, uint8_t function, Regs result) {
  queueIntr(vector, function, [result](Regs& r) { r = result; });
}

std::vector<PcOp> RecordingPc::ops(OpKind kind) const {
  std::vector<PcOp> selected;
  for (const PcOp& op : trace_) {
    if (op.kind == kind) selected.push_back(op);
  }
  return selected;
}

std::vector<PcOp> ServiceCalls(std::span<const PcOp> trace, uint8_t vector, uint8_t function) {
  std::vector<PcOp> selected;
  for (const PcOp& op : trace) {
    if (op.kind == OpKind::kIntr && op.vector == vector && op.function() == function) {
      selected.push_back(op);
    }
  }
  return selected;
}

// Precedence is queued values, then the port's reader, then the CMOS cell last selected, then
// kOpenBus.
uint8_t RecordingPc::answerIn(uint16_t port) {
  if (auto queue = inQueues_.find(port); queue != inQueues_.end() && !queue->second.empty()) {
    const uint8_t value = queue->second.front();
    queue->second.pop_front();
    return value;
  }
  if (auto reader = inReaders_.find(port); reader != inReaders_.end()) return reader->second();
  if (port == kRtcDataPort) return cmos[rtcIndex_];
  return kOpenBus;
}

uint8_t RecordingPc::in(uint16_t port) {
  // The answer comes before the record, so anything a reader does on this machine is traced ahead
  // of the read itself.
  const uint8_t value = answerIn(port);
  record(OpKind::kIn, port, value);
  return value;
}

void RecordingPc::out(uint16_t port, uint8_t value) {
  // Recorded first, so operations made by the writer follow the write that caused them.
  record(OpKind::kOut, port, value);
  if (port == kRtcIndexPort) rtcIndex_ = value & rtc::kIndexMask;
  if (port == kRtcDataPort) cmos[rtcIndex_] = value;
  // Runs after the index and CMOS updates, so a writer sees the new state and adds to the built-in
  // behaviour without replacing it.
  if (auto writer = outWriters_.find(port); writer != outWriters_.end()) writer->second(value);
}

void RecordingPc::disableInterrupts() {
  // Changed before recording, so the cli entry itself already carries interrupts disabled; sti
  // mirrors this.
  interruptsEnabled_ = false;
  record(OpKind::kDisableInterrupts);
}

void RecordingPc::enableInterrupts() {
  interruptsEnabled_ = true;
  record(OpKind::kEnableInterrupts);
}

void RecordingPc::nop() {
  record(OpKind::kNop);
}

void RecordingPc::shortJump() {
  record(OpKind::kShortJump);
}

void RecordingPc::intr(uint8_t vector, Regs& regs) {
  // Recorded before the service runs, so anything the service does on this
  // machine appears after the call that caused it.
  const std::size_t at = trace_.size();
  // This reference is good only until the trace grows, so it must not be used once the service has
  // run.
  PcOp& call = record(OpKind::kIntr);
  call.vector = vector;
  call.regsIn = regs;
  // Taken from AH on entry, because the service may overwrite AH with its result.
  const ServiceKey key{vector, regs.ah()};
  if (auto queue = serviceQueues_.find(key);
      queue != serviceQueues_.end() && !queue->second.empty()) {
    // Moved out and popped before the call, so the service can queue another answer for the same
    // key while it runs.
    const Service service = std::move(queue->second.front());
    queue->second.pop_front();
    service(regs);
  } else if (auto service = services_.find(key); service != services_.end()) {
    service->second(regs);
  }
  // With no matching service the registers stay untouched, and regsOut equals regsIn.
  trace_[at].regsOut = regs;  // by index: the service may have grown the trace
}

// Appends an entry stamped with the current interrupt state. The returned reference lasts only
// until the next append.
PcOp& RecordingPc::record(OpKind kind, uint16_t port, uint8_t value) {
  PcOp& op = trace_.emplace_back();
  op.kind = kind;
  op.port = port;
  op.value = value;
  op.interruptsEnabled = interruptsEnabled_;
  return op;
}

}  // namespace kronvel
