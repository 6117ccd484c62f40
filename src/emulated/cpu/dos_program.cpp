// SPDX-License-Identifier: MIT
#include "emulated/cpu/dos_program.h"

#include <x86emu.h>

#include <csetjmp>
#include <csignal>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <variant>

#include "emulated/cpu/clock_trace.h"
#include "emulated/cpu/dos_loader.h"
#include "emulated/cpu/dos_memory_blocks.h"
#include "emulated/cpu/dos_services.h"
#include "emulated/cpu/guest_memory.h"
#include "emulated/machine_time.h"
#include "pc/rtc_registers.h"

namespace kronvel {
namespace {

using std::chrono::nanoseconds;
using namespace dos;
// Products of time and clock rates outgrow 64 bits over a machine's lifetime.
__extension__ typedef unsigned __int128 Wide;

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kUserTickVector = 0x1C;
constexpr uint8_t kIret = 0xCF;
constexpr uint8_t kIntOpcode = 0xCD;
constexpr uint32_t kInitialFlags = 0x0202;  // IF, and the bit that is always 1
constexpr uint16_t kConventionalKiB = kConventionalEnd / 1024;
constexpr uint16_t kPortFloating = 0xFF;
constexpr size_t kOutputLimit = size_t{16} << 20;
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// The timer's ticks: 1193182 Hz divided by 65536.
constexpr int64_t kTimerInputHz = 1193182;
constexpr int64_t kTimerDivisor = 65536;
// The frame an INT pushes: IP, CS, then FLAGS at SP+4.
constexpr uint16_t kFrameFlags = 4;
// How many polls apart a loop is recognised: loops that read the tick count
// at several places per round.
constexpr size_t kPollPlaces = 4;
// A poll at the RTC's data port is a place of its own per register.
constexpr uint32_t kRtcPollPlace = 0x20000;
// The RTC's registers change at its update cycle (update-in-progress is up
// for 244 us before it at the least): looked at this often, no change is
// missed, and the first is then found to the nanosecond.
constexpr nanoseconds kRtcChangeStep = std::chrono::microseconds{100};
// The farthest one stretch of port polls moves: a second and an update.
constexpr nanoseconds kRtcSkipHorizon = std::chrono::seconds{2};

// An x86 instruction is at most 15 bytes: a longer run of prefixes is refused
// (as from the 386 on) before the CPU decodes it.
constexpr uint32_t kLongestInstruction = 15;
constexpr bool IsPrefix(uint8_t byte) {
  switch (byte) {
    case 0x26:  // ES:
    case 0x2E:  // CS:
    case 0x36:  // SS:
    case 0x3E:  // DS:
    case 0x64:  // FS:
    case 0x65:  // GS:
    case 0x66:  // operand size
    case 0x67:  // address size
    case 0xF0:  // LOCK
    case 0xF2:  // REPNE
    case 0xF3:  // REP
      return true;
    default:
      return false;
  }
}

// The emulator computes a program's division with the host's: a quotient the
// host cannot hold (IDIV of the most negative number by -1, AAM 0) traps
// there. While a program runs such a trap ends the run as the divide error
// it is, instead of the host program.
thread_local sigjmp_buf* tDivideTrap = nullptr;

void OnHostDivideTrap(int signal) {
  if (tDivideTrap) siglongjmp(*tDivideTrap, 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

class HostDivideTrap {
 public:
  explicit HostDivideTrap(sigjmp_buf& jump) {
    struct sigaction action {};
    action.sa_handler = &OnHostDivideTrap;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previous_);
    tDivideTrap = &jump;
  }
  ~HostDivideTrap() {
    tDivideTrap = nullptr;
    sigaction(SIGFPE, &previous_, nullptr);
  }
  HostDivideTrap(const HostDivideTrap&) = delete;
  HostDivideTrap& operator=(const HostDivideTrap&) = delete;

 private:
  struct sigaction previous_ {};
};

// The CPU exceptions a program's instruction raises, by vector.
const char* ExceptionName(uint8_t vector) {
  switch (vector) {
    case 0x00:
      return "divide error";
    case 0x01:
      return "single step";
    case 0x03:
      return "breakpoint";
    case 0x04:
      return "overflow";
    case 0x05:
      return "bound range";
    case 0x06:
      return "invalid opcode";
    case 0x07:
      return "no coprocessor";
    case 0x0D:
      return "general protection";
    default:
      return nullptr;
  }
}

// The first instant of the timer's tick `tick`.
nanoseconds TickInstant(int64_t tick) {
  const auto product = static_cast<Wide>(tick) * kTimerDivisor * kNanosPerSecond;
  nanoseconds at{static_cast<int64_t>((product + kTimerInputHz - 1) / kTimerInputHz)};
  while (TimerTicksAt(at) < tick) at += nanoseconds{1};
  return at;
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// The CPU's state at a poll of the clock: a round of a loop that finds it the
// same, with no memory changed in between, will run the same way again.
struct PollSnapshot {
  uint32_t place = 0;
  uint16_t cs = 0;
  uint32_t eip = 0;
  std::array<uint32_t, 8> general{};
  uint32_t flags = 0;
  std::array<uint16_t, 6> segments{};
  uint8_t rtcSelection = 0;  // the index port's register and NMI mask
  uint64_t memoryChanges = 0;
  uint64_t executed = 0;
  uint64_t busCycles = 0;
  nanoseconds time{0};
  bool valid = false;

  bool SameRound(const PollSnapshot& o) const {
    return general == o.general && flags == o.flags && segments == o.segments &&
           rtcSelection == o.rtcSelection && memoryChanges == o.memoryChanges;
  }
};

class Session {
 public:
  Session(EmulatedPc& machine, const DosRunOptions& options)
      : machine_(machine),
        options_(options),
        blocks_(kFirstProgramSegment, kMemoryTopSegment),
        services_(
            machine, memory_, blocks_, options.keys,
            [this](std::string_view bytes) { Output(bytes); }, options.trace ? &trace_ : nullptr),
        hz_(std::max<uint32_t>(machine.traits().cpuHz, 1)),
        clocksPerInstruction_(std::max<uint8_t>(machine.traits().cpuClocksPerInstruction, 1)),
        emu_(x86emu_new(0, 0)) {
    emu_->_private = this;
    x86emu_set_memio_handler(emu_, &Session::OnAccess);
    x86emu_set_code_handler(emu_, &Session::OnInstruction);
    x86emu_set_intr_handler(emu_, &Session::OnInterrupt);
    x86emu_set_rdmsr_handler(emu_, &Session::OnModelRegister);
    x86emu_set_wrmsr_handler(emu_, &Session::OnModelRegister);
  }
  ~Session() { x86emu_done(emu_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  DosRunResult Run(std::span<const uint8_t> image);

 private:
  static Session& Of(x86emu_t* emu) { return *static_cast<Session*>(emu->_private); }
  static int OnInstruction(x86emu_t* emu);
  static unsigned OnAccess(x86emu_t* emu, u32 address, u32* value, unsigned type);
  static int OnInterrupt(x86emu_t* emu, u8 vector, unsigned type);
  static void OnModelRegister(x86emu_t* emu);

  void SetUpFirmware();
  void Start(const LoadedProgram& program);
  void Output(std::string_view bytes);

  // Machine time: the instructions run since the last sync, at the machine's speed.
  void Sync();
  nanoseconds Now() const { return machine_.sincePowerOn(); }
  // The next instruction at which a tick or a budget is due.
  void Schedule();
  uint64_t InstructionsFor(nanoseconds span) const;
  // A tick or a budget; true ends the run.
  bool Event();
  bool TimerHooked() const;
  void DeliverTimer();
  void WaitForInterrupt();

  int AtBios();
  // A run of prefixes the CPU would not take as one instruction.
  bool TooLong() const;
  int Serve(uint8_t vector);
  int End(DosRunResult::End end, std::string message);

  uint32_t Read(uint32_t address, unsigned bytes);
  void Write(uint32_t address, uint32_t value, unsigned bytes);
  uint32_t ReadClock(uint32_t address, unsigned bytes);
  void WriteClock(uint32_t address, uint32_t value, unsigned bytes);
  uint8_t PortIn(uint16_t port);
  void PortOut(uint16_t port, uint8_t value);

  // The machine's state changed in a way a poll loop would see: no round
  // before it is the same as one after.
  void Changed() { ++memoryChanges_; }
  void PollPoint(uint32_t place);
  // The first instant from `from` (up to `until`) at which a register read at
  // the data port since the last change reads otherwise.
  nanoseconds RtcChange(nanoseconds from, nanoseconds until) const;
  bool RtcReadSinceChange(uint8_t index) const { return rtcReadAt_[index] == memoryChanges_ + 1; }
  PollSnapshot Snapshot(uint32_t place) const;
  void MovePast(PollSnapshot& before, const PollSnapshot& now);

  EmulatedPc& machine_;
  const DosRunOptions& options_;
  GuestMemory memory_;
  DosMemoryBlocks blocks_;
  ClockTrace trace_;
  DosServices services_;
  DosRunResult result_;
  std::optional<DosRunResult::End> end_;
  size_t written_ = 0;
  bool outputCut_ = false;

  uint64_t hz_;
  uint64_t clocksPerInstruction_;
  nanoseconds start_{0};
  uint64_t executed_ = 0;        // instructions begun, the current one included
  uint64_t synced_ = 0;          // instructions whose time the machine has had
  uint64_t clockRemainder_ = 0;  // of clocks * 1e9 / hz, carried to the next sync
  uint64_t movedPast_ = 0;       // instructions of polls moved past, not yet synced
  uint64_t busCycles_ = 0;       // data-port accesses, each a bus cycle
  uint64_t nextEvent_ = 1;
  int64_t lastTick_ = 0;
  bool timerPending_ = false;

  uint64_t memoryChanges_ = 0;
  // The registers read at the data port since the last change (the change
  // count + 1 when they were), and what each read.
  std::array<uint64_t, rtc::kCmosSize> rtcReadAt_{};
  std::array<uint8_t, rtc::kCmosSize> rtcReadValue_{};
  uint64_t tickReadAt_ = 0;  // the same for the tick-derived clocks
  std::array<PollSnapshot, kPollPlaces> polls_{};
  size_t nextPollSlot_ = 0;

  // The last interrupt the CPU raised, to tell an exception from an INT.
  uint8_t lastInterrupt_ = 0;
  unsigned lastInterruptType_ = 0;
  uint16_t faultCs_ = 0;
  uint32_t faultIp_ = 0;

  x86emu_t* emu_;
};

DosRunResult Session::Run(std::span<const uint8_t> image) {
  SetUpFirmware();
  std::string tail;
  for (const std::string& arg : options_.args) tail += " " + arg;
  auto loaded = LoadDosProgram(memory_, blocks_, image, tail, options_.programName);
  if (auto* error = std::get_if<LoadError>(&loaded)) {
    result_.end = DosRunResult::End::kLoadError;
    result_.exitCode = kExitLoadError;
    result_.message = "cannot load the program: " + error->message;
    return result_;
  }
  Start(std::get<LoadedProgram>(loaded));
  sigjmp_buf jump;
  const HostDivideTrap trap(jump);
  while (!end_) {
    if (sigsetjmp(jump, 1) != 0) {
      End(DosRunResult::End::kUnsupportedCall, "the instruction at " + Hex4(emu_->x86.saved_cs) +
                                                   ":" + Hex4(emu_->x86.saved_eip) +
                                                   " raised INT 00h (divide error)");
      break;
    }
    x86emu_run(emu_, 0);
    if (!end_) WaitForInterrupt();  // HLT
  }
  Sync();
  result_.end = *end_;
  switch (*end_) {
    case DosRunResult::End::kExited:
      break;
    case DosRunResult::End::kUnsupportedCall:
      result_.exitCode = kExitUnsupportedCall;
      break;
    case DosRunResult::End::kInstructionBudget:
    case DosRunResult::End::kTimeBudget:
      result_.exitCode = kExitBudget;
      break;
    case DosRunResult::End::kLoadError:
      result_.exitCode = kExitLoadError;
      break;
  }
  if (outputCut_ && result_.message.empty()) {
    result_.message = "the program's output was cut at 16 MiB";
  }
  result_.instructions = executed_;
  result_.machineTime = Now() - start_;
  result_.trace = trace_.Table();
  return result_;
}

void Session::SetUpFirmware() {
  // Every vector has its stub in the BIOS segment; the timer's calls the
  // user's tick (1Ch), as the BIOS's does.
  for (unsigned vector = 0; vector < 256; ++vector) {
    const uint16_t stub = VectorStub(static_cast<uint8_t>(vector));
    memory_.SetWord(vector * 4, stub);
    memory_.SetWord(vector * 4 + 2, kBiosSegment);
    memory_.SetByte(Linear(kBiosSegment, stub), kIret);
  }
  const uint32_t timer = Linear(kBiosSegment, VectorStub(kTimerVector));
  memory_.SetByte(timer, kIntOpcode);
  memory_.SetByte(timer + 1, kUserTickVector);
  memory_.SetByte(timer + 2, kIret);
  memory_.SetWord(kBiosDataMemorySize, kConventionalKiB);
}

void Session::Start(const LoadedProgram& program) {
  services_.setProgramSegment(program.psp);
  x86emu_set_seg_register(emu_, emu_->x86.R_CS_SEL, program.cs);
  x86emu_set_seg_register(emu_, emu_->x86.R_SS_SEL, program.ss);
  x86emu_set_seg_register(emu_, emu_->x86.R_DS_SEL, program.psp);
  x86emu_set_seg_register(emu_, emu_->x86.R_ES_SEL, program.psp);
  emu_->x86.R_EIP = program.ip;
  emu_->x86.R_ESP = program.sp;
  emu_->x86.R_EFLG = kInitialFlags;
  start_ = Now();
  lastTick_ = TimerTicksAt(start_);
  Schedule();
}

void Session::Output(std::string_view bytes) {
  const size_t room = kOutputLimit - written_;
  if (bytes.size() > room) {
    bytes = bytes.substr(0, room);
    outputCut_ = true;
  }
  written_ += bytes.size();
  if (options_.onOutput) {
    options_.onOutput(bytes);
  } else {
    result_.output.append(bytes);
  }
}

void Session::Sync() {
  // An instruction the run ended before has had its time already.
  if (executed_ <= synced_ && movedPast_ == 0) return;
  const uint64_t instructions = (executed_ > synced_ ? executed_ - synced_ : 0) + movedPast_;
  const Wide clocks = static_cast<Wide>(instructions) * clocksPerInstruction_;
  const Wide scaled = clocks * kNanosPerSecond + clockRemainder_;
  synced_ = std::max(synced_, executed_);
  movedPast_ = 0;
  clockRemainder_ = static_cast<uint64_t>(scaled % hz_);
  const auto spent = static_cast<int64_t>(scaled / hz_);
  if (spent > 0) machine_.elapse(nanoseconds{spent});
}

uint64_t Session::InstructionsFor(nanoseconds span) const {
  if (span <= nanoseconds{0}) return 1;
  const Wide clocks =
      (static_cast<Wide>(span.count()) * hz_ + kNanosPerSecond - 1) / kNanosPerSecond;
  const Wide instructions = (clocks + clocksPerInstruction_ - 1) / clocksPerInstruction_;
  return static_cast<uint64_t>(std::max<Wide>(instructions, 1));
}

void Session::Schedule() {
  const nanoseconds now = Now();
  uint64_t next = InstructionsFor(TickInstant(lastTick_ + 1) - now);
  next = std::min(next, InstructionsFor(start_ + options_.maxMachineTime - now));
  if (timerPending_) next = 1;
  nextEvent_ = std::min(executed_ + next, options_.maxInstructions + 1);
}

bool Session::Event() {
  Sync();
  if (executed_ > options_.maxInstructions) {
    --executed_;
    End(DosRunResult::End::kInstructionBudget, "the program ran " +
                                                   std::to_string(options_.maxInstructions) +
                                                   " instructions without ending, the most it may");
    return true;
  }
  const nanoseconds now = Now();
  if (now - start_ >= options_.maxMachineTime) {
    --executed_;
    End(DosRunResult::End::kTimeBudget,
        "the program ran " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - start_).count()) +
            " s of machine time without ending, the most it may");
    return true;
  }
  const int64_t tick = TimerTicksAt(now);
  if (tick > lastTick_) {
    lastTick_ = tick;
    timerPending_ = TimerHooked();
  }
  if (timerPending_ && (emu_->x86.R_EFLG & F_IF) != 0) {
    timerPending_ = false;
    DeliverTimer();
  }
  Schedule();
  return false;
}

bool Session::TimerHooked() const {
  const auto points = [this](uint8_t vector) {
    return memory_.Word(vector * 4u) != VectorStub(vector) ||
           memory_.Word(vector * 4u + 2) != kBiosSegment;
  };
  return points(kTimerVector) || points(kUserTickVector);
}

void Session::DeliverTimer() {
  // As the CPU takes IRQ 0: FLAGS, CS and IP pushed, IF and TF cleared, the
  // handler at vector 08h.
  auto& x = emu_->x86;
  for (const uint32_t word : {x.R_EFLG & 0xFFFFu, uint32_t{x.R_CS}, x.R_EIP & 0xFFFFu}) {
    x.R_SP = static_cast<uint16_t>(x.R_SP - 2);
    Write(x.R_SS_BASE + x.R_SP, word, 2);
  }
  x.R_EFLG &= ~(F_IF | F_TF);
  x86emu_set_seg_register(emu_, x.R_CS_SEL, memory_.Word(kTimerVector * 4u + 2));
  x.R_EIP = memory_.Word(kTimerVector * 4u);
  x.saved_cs = x.R_CS;
  x.saved_eip = x.R_EIP;
  Changed();
}

void Session::WaitForInterrupt() {
  if ((emu_->x86.R_EFLG & F_IF) == 0) {
    End(DosRunResult::End::kTimeBudget, "the program halted with interrupts disabled");
    return;
  }
  // The CPU stands until the next tick wakes it.
  Sync();
  const nanoseconds wait = TickInstant(lastTick_ + 1) - Now();
  if (wait > nanoseconds{0}) machine_.elapse(wait);
  Changed();
  nextEvent_ = executed_ + 1;
}

int Session::OnInstruction(x86emu_t* emu) {
  Session& s = Of(emu);
  if (++s.executed_ >= s.nextEvent_ && s.Event()) return 1;
  if (emu->x86.R_CS == kBiosSegment) return s.AtBios();
  if (IsPrefix(s.memory_.Byte(emu->x86.R_CS_BASE + emu->x86.R_EIP)) && s.TooLong()) {
    --s.executed_;
    return s.End(DosRunResult::End::kUnsupportedCall, "the instruction at " + Hex4(emu->x86.R_CS) +
                                                          ":" + Hex4(emu->x86.R_EIP) +
                                                          " is longer than 15 bytes");
  }
  return 0;
}

bool Session::TooLong() const {
  const auto& x = emu_->x86;
  for (uint32_t i = 0; i < kLongestInstruction; ++i) {
    const auto offset = static_cast<uint16_t>(x.R_EIP + i);
    if (!IsPrefix(memory_.Byte(x.R_CS_BASE + offset))) return false;
  }
  return true;
}

int Session::AtBios() {
  const uint32_t ip = emu_->x86.R_EIP;
  if (ip < kVectorStubs || ip >= kVectorStubs + 256u * kVectorStubSize ||
      (ip - kVectorStubs) % kVectorStubSize != 0) {
    return 0;
  }
  return Serve(static_cast<uint8_t>((ip - kVectorStubs) / kVectorStubSize));
}

int Session::Serve(uint8_t vector) {
  auto& x = emu_->x86;
  if (const char* exception = ExceptionName(vector);
      exception && vector == lastInterrupt_ && (lastInterruptType_ & INTR_MODE_RESTART) != 0) {
    --executed_;
    return End(DosRunResult::End::kUnsupportedCall,
               std::string("the instruction at ") + Hex4(faultCs_) + ":" + Hex4(faultIp_) +
                   " raised INT " + Hex4(vector).substr(2) + "h (" + exception + ")");
  }
  Sync();
  const uint32_t frame = x.R_SS_BASE + static_cast<uint16_t>(x.R_SP + kFrameFlags);
  const uint16_t flags = memory_.Word(frame);
  ServiceRegisters regs{.ax = x.R_AX,
                        .bx = x.R_BX,
                        .cx = x.R_CX,
                        .dx = x.R_DX,
                        .ds = x.R_DS,
                        .es = x.R_ES,
                        .carry = (flags & F_CF) != 0,
                        .zero = (flags & F_ZF) != 0};
  if (DosServices::IsTickPoll(vector, regs.ah())) {
    tickReadAt_ = memoryChanges_ + 1;
    PollPoint((uint32_t{vector} << 8) | regs.ah());
  } else {
    Changed();
  }
  const ServiceOutcome outcome = services_.Call(vector, regs);
  switch (outcome.kind) {
    case ServiceOutcome::Kind::kExit:
      result_.exitCode = outcome.exitCode;
      --executed_;
      return End(DosRunResult::End::kExited, "");
    case ServiceOutcome::Kind::kUnsupported:
      --executed_;
      return End(DosRunResult::End::kUnsupportedCall, outcome.message);
    case ServiceOutcome::Kind::kReturn:
      break;
  }
  x.R_AX = regs.ax;
  x.R_BX = regs.bx;
  x.R_CX = regs.cx;
  x.R_DX = regs.dx;
  if (regs.es != x.R_ES) x86emu_set_seg_register(emu_, x.R_ES_SEL, regs.es);
  const uint16_t returned = static_cast<uint16_t>((flags & ~(F_CF | F_ZF)) |
                                                  (regs.carry ? F_CF : 0) | (regs.zero ? F_ZF : 0));
  Write(frame, returned, 2);
  return 0;
}

int Session::End(DosRunResult::End end, std::string message) {
  end_ = end;
  result_.message = std::move(message);
  return 1;
}

int Session::OnInterrupt(x86emu_t* emu, u8 vector, unsigned type) {
  Session& s = Of(emu);
  s.lastInterrupt_ = vector;
  s.lastInterruptType_ = type;
  s.faultCs_ = emu->x86.saved_cs;
  s.faultIp_ = emu->x86.saved_eip;
  return 0;  // the CPU goes on through the vector table
}

void Session::OnModelRegister(x86emu_t* emu) {
  Session& s = Of(emu);
  s.End(DosRunResult::End::kUnsupportedCall,
        "unsupported instruction at " + Hex4(emu->x86.saved_cs) + ":" + Hex4(emu->x86.saved_eip) +
            ": a model-specific register");
  x86emu_stop(emu);
}

unsigned Session::OnAccess(x86emu_t* emu, u32 address, u32* value, unsigned type) {
  Session& s = Of(emu);
  const unsigned width = type & 0xFF;
  const unsigned bytes = width == X86EMU_MEMIO_16 ? 2 : width == X86EMU_MEMIO_32 ? 4 : 1;
  switch (type & ~0xFFu) {
    case X86EMU_MEMIO_R:
    case X86EMU_MEMIO_X:
      *value = s.Read(address, bytes);
      return 0;
    case X86EMU_MEMIO_W:
      s.Write(address, *value, bytes);
      return 0;
    case X86EMU_MEMIO_I: {
      uint32_t in = 0;
      for (unsigned i = 0; i < bytes; ++i) {
        in |= uint32_t{s.PortIn(static_cast<uint16_t>(address + i))} << (8 * i);
      }
      *value = in;
      return 0;
    }
    case X86EMU_MEMIO_O:
      for (unsigned i = 0; i < bytes; ++i) {
        s.PortOut(static_cast<uint16_t>(address + i), static_cast<uint8_t>(*value >> (8 * i)));
      }
      return 0;
    default:
      *value = 0;
      return 0;
  }
}

uint32_t Session::Read(uint32_t address, unsigned bytes) {
  const uint64_t end = uint64_t{address} + bytes;
  if (end > kBiosDataTickCount && address <= kBiosDataMidnight) return ReadClock(address, bytes);
  uint32_t value = 0;
  if (end <= kAddressSpaceEnd) {
    const uint8_t* at = memory_.data() + address;
    for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{at[i]} << (8 * i);
    return value;
  }
  for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{memory_.Byte(address + i)} << (8 * i);
  return value;
}

void Session::Write(uint32_t address, uint32_t value, unsigned bytes) {
  const uint64_t end = uint64_t{address} + bytes;
  if (end > kBiosDataTickCount && address <= kBiosDataMidnight) {
    WriteClock(address, value, bytes);
    return;
  }
  for (unsigned i = 0; i < bytes; ++i) {
    const uint32_t at = address + i;
    // The BIOS's ROM takes no writes, and nothing is past the HMA.
    if ((at >= kRomStart && at < kHmaStart) || at >= kAddressSpaceEnd) continue;
    const auto byte = static_cast<uint8_t>(value >> (8 * i));
    uint8_t& cell = memory_.data()[at];
    if (cell != byte) {
      cell = byte;
      Changed();
    }
  }
}

uint32_t Session::ReadClock(uint32_t address, unsigned bytes) {
  Sync();
  tickReadAt_ = memoryChanges_ + 1;
  PollPoint(address);
  const uint32_t count = machine_.tickCount();
  const uint8_t midnight = machine_.midnightByte();
  uint32_t value = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    const uint32_t at = address + i;
    uint8_t byte = memory_.Byte(at);
    if (at >= kBiosDataTickCount && at < kBiosDataMidnight) {
      byte = static_cast<uint8_t>(count >> (8 * (at - kBiosDataTickCount)));
    } else if (at == kBiosDataMidnight) {
      byte = midnight;
    }
    value |= uint32_t{byte} << (8 * i);
  }
  if (options_.trace) trace_.Memory(Now(), false, address, bytes, value);
  return value;
}

void Session::WriteClock(uint32_t address, uint32_t value, unsigned bytes) {
  // A program that sets the count or clears the midnight byte in the data
  // area does what INT 1Ah 01h or 00h would: the BIOS keeps them.
  Sync();
  Changed();
  if (options_.trace) trace_.Memory(Now(), true, address, bytes, value);
  uint32_t count = machine_.tickCount();
  bool countWritten = false;
  for (unsigned i = 0; i < bytes; ++i) {
    const uint32_t at = address + i;
    const auto byte = static_cast<uint8_t>(value >> (8 * i));
    if (at >= kBiosDataTickCount && at < kBiosDataMidnight) {
      const unsigned shift = 8 * (at - kBiosDataTickCount);
      count = (count & ~(0xFFu << shift)) | (uint32_t{byte} << shift);
      countWritten = true;
    } else if (at == kBiosDataMidnight) {
      if (byte == 0) {
        Regs regs;
        regs.setAh(bios::kReadTickCount);
        machine_.intr(kBiosTimeVector, regs);
      }
    } else {
      memory_.SetByte(at, byte);
    }
  }
  if (countWritten) {
    Regs regs;
    regs.setAh(bios::kSetTickCount);
    regs.cx = static_cast<uint16_t>(count >> 16);
    regs.dx = static_cast<uint16_t>(count & 0xFFFF);
    machine_.intr(kBiosTimeVector, regs);
  }
}

uint8_t Session::PortIn(uint16_t port) {
  Sync();
  // Only a read of register C changes the chip (it clears the flags); any
  // other port reads FFh.
  if (port == kRtcIndexPort && options_.trace) {
    trace_.Port(Now(), false, port, std::nullopt, kPortFloating);
  }
  if (port != kRtcDataPort) return kPortFloating;
  const uint8_t index = machine_.selectedRtcIndex();
  if (index == rtc::kRegC) {
    Changed();
  } else {
    PollPoint(kRtcPollPlace | index);
  }
  const nanoseconds at = Now();
  const uint8_t value = machine_.in(port);
  ++busCycles_;
  if (options_.trace) trace_.Port(at, false, port, index, value);
  if (index != rtc::kRegC) {
    // A register that reads otherwise than it did is a change a loop sees.
    if (RtcReadSinceChange(index) && rtcReadValue_[index] != value) Changed();
    rtcReadAt_[index] = memoryChanges_ + 1;
    rtcReadValue_[index] = value;
  }
  return value;
}

void Session::PortOut(uint16_t port, uint8_t value) {
  Sync();
  if (port != kRtcIndexPort && port != kRtcDataPort) return;
  // The selection is part of a poll's state; a data-port write changes the chip.
  if (port == kRtcDataPort) Changed();
  const nanoseconds at = Now();
  const uint8_t index = machine_.selectedRtcIndex();
  machine_.out(port, value);
  if (options_.trace) {
    trace_.Port(at, true, port, port == kRtcDataPort ? std::optional{index} : std::nullopt, value);
  }
}

PollSnapshot Session::Snapshot(uint32_t place) const {
  const auto& x = emu_->x86;
  return {.place = place,
          .cs = x.saved_cs,
          .eip = x.saved_eip,
          .general = {x.R_EAX, x.R_EBX, x.R_ECX, x.R_EDX, x.R_ESP, x.R_EBP, x.R_ESI, x.R_EDI},
          .flags = x.R_EFLG,
          .segments = {x.R_CS, x.R_DS, x.R_ES, x.R_SS, x.R_FS, x.R_GS},
          .rtcSelection =
              static_cast<uint8_t>(machine_.selectedRtcIndex() | (machine_.nmiMasked() ? 0x80 : 0)),
          .memoryChanges = memoryChanges_,
          .executed = executed_,
          .busCycles = busCycles_,
          .time = Now(),
          .valid = true};
}

void Session::PollPoint(uint32_t place) {
  if (!options_.movePastPolls) return;
  const PollSnapshot now = Snapshot(place);
  for (PollSnapshot& before : polls_) {
    if (before.valid && before.place == place && before.cs == now.cs && before.eip == now.eip) {
      if (before.SameRound(now) && now.executed > before.executed) MovePast(before, now);
      before = Snapshot(place);
      return;
    }
  }
  polls_[nextPollSlot_] = now;
  nextPollSlot_ = (nextPollSlot_ + 1) % polls_.size();
}

void Session::MovePast(PollSnapshot& before, const PollSnapshot& now) {
  // Every round from here reads the same until a clock it reads changes, so
  // the machine runs the rounds before that as one stretch: the time they
  // take, up to the round in which the change can first be seen (or the end
  // of the time budget, or the timer's tick for a program that hooks it).
  const nanoseconds round = now.time - before.time;
  if (round <= nanoseconds{0}) return;
  const nanoseconds nextTick = TickInstant(TimerTicksAt(now.time) + 1);
  nanoseconds target = start_ + options_.maxMachineTime;
  if (tickReadAt_ == memoryChanges_ + 1) {
    // A tick within the last round: its reads need not all have seen the same.
    if (TimerTicksAt(before.time) != TimerTicksAt(now.time)) return;
    target = std::min(target, nextTick);
  }
  if (TimerHooked()) target = std::min(target, nextTick);
  target = RtcChange(now.time, std::min(target, now.time + kRtcSkipHorizon));
  // The rounds that end by the change: the one it falls in is run. A round's
  // time is its instructions' clocks and its bus cycles; counted so, the
  // machine's time after the stretch is the one the rounds would have left.
  const uint64_t perRound = now.executed - before.executed;
  const uint64_t cyclesPerRound = now.busCycles - before.busCycles;
  const auto timeOf = [&](uint64_t rounds) {
    const Wide clocks = static_cast<Wide>(rounds) * perRound * clocksPerInstruction_;
    return nanoseconds{static_cast<int64_t>((clocks * kNanosPerSecond + clockRemainder_) / hz_)} +
           MachineTime::kBusCycle * static_cast<int64_t>(rounds * cyclesPerRound);
  };
  // The most rounds that fit: timeOf grows with the rounds.
  const nanoseconds span = target - now.time;
  uint64_t fits = 0;
  uint64_t over = static_cast<uint64_t>(span / round) + 1;
  while (timeOf(over) <= span) over *= 2;
  while (over - fits > 1) {
    const uint64_t middle = fits + (over - fits) / 2;
    (timeOf(middle) <= span ? fits : over) = middle;
  }
  const uint64_t rounds = fits;
  if (rounds == 0) return;
  const nanoseconds waited = timeOf(rounds);
  const uint64_t instructions = rounds * perRound;
  movedPast_ += instructions;
  Sync();
  machine_.elapse(MachineTime::kBusCycle * static_cast<int64_t>(rounds * cyclesPerRound));
  busCycles_ += rounds * cyclesPerRound;
  // The other places' rounds were timed before the stretch: they start again.
  for (PollSnapshot& other : polls_) {
    if (&other != &before) other.valid = false;
  }
  result_.skippedInstructions += instructions;
  emu_->x86.R_TSC += instructions;
  if (options_.trace) trace_.Wait(now.time, rounds, waited);
  nextEvent_ = executed_ + 1;
}

nanoseconds Session::RtcChange(nanoseconds from, nanoseconds until) const {
  const auto changedAt = [this](nanoseconds at) {
    for (uint8_t index = 0; index < rtc::kCmosSize; ++index) {
      if (RtcReadSinceChange(index) && machine_.cmosAt(index, at) != rtcReadValue_[index]) {
        return true;
      }
    }
    return false;
  };
  if (std::none_of(rtcReadAt_.begin(), rtcReadAt_.end(),
                   [this](uint64_t at) { return at == memoryChanges_ + 1; })) {
    return until;
  }
  if (changedAt(from)) return from;
  for (nanoseconds step = from + kRtcChangeStep;; step += kRtcChangeStep) {
    const nanoseconds to = std::min(step, until);
    if (changedAt(to)) {
      // The first changed instant in (to - step, to]: one change at most.
      nanoseconds same = std::max(from, to - kRtcChangeStep);
      nanoseconds changed = to;
      while (changed - same > nanoseconds{1}) {
        const nanoseconds middle = same + (changed - same) / 2;
        (changedAt(middle) ? changed : same) = middle;
      }
      return changed;
    }
    if (to >= until) return until;
  }
}

}  // namespace

DosRunResult RunDosProgram(EmulatedPc& machine, std::span<const uint8_t> image,
                           const DosRunOptions& options) {
  Session session(machine, options);
  return session.Run(image);
}

}  // namespace kronvel
