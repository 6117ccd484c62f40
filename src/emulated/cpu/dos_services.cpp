// SPDX-License-Identifier: MIT
#include "emulated/cpu/dos_services.h"

#include <cstdio>

#include "pc/pc.h"
#include "pc/services.h"

namespace kronvel::dos {
namespace {

// Vectors beyond the machine's own clock services (pc/pc.h).
constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kVideoVector = 0x10;
constexpr uint8_t kKeyboardVector = 0x16;
constexpr uint8_t kUserTickVector = 0x1C;
constexpr uint8_t kTerminateVector = 0x20;

constexpr uint8_t kTeletypeOutput = 0x0E;  // INT 10h

// INT 16h
constexpr uint8_t kReadKey = 0x00;
constexpr uint8_t kKeyAvailable = 0x01;
constexpr uint8_t kShiftFlags = 0x02;
constexpr uint8_t kReadExtendedKey = 0x10;
constexpr uint8_t kExtendedKeyAvailable = 0x11;
constexpr uint8_t kExtendedShiftFlags = 0x12;

// INT 21h
constexpr uint8_t kTerminate = 0x00;
constexpr uint8_t kReadWithEcho = 0x01;
constexpr uint8_t kDisplayCharacter = 0x02;
constexpr uint8_t kDirectConsole = 0x06;
constexpr uint8_t kDirectInput = 0x07;
constexpr uint8_t kReadNoEcho = 0x08;
constexpr uint8_t kDisplayString = 0x09;
constexpr uint8_t kBufferedInput = 0x0A;
constexpr uint8_t kSetVector = 0x25;
constexpr uint8_t kVersion = 0x30;
constexpr uint8_t kGetVector = 0x35;
constexpr uint8_t kReadFile = 0x3F;
constexpr uint8_t kWriteFile = 0x40;
constexpr uint8_t kAllocate = 0x48;
constexpr uint8_t kFree = 0x49;
constexpr uint8_t kResize = 0x4A;
constexpr uint8_t kExit = 0x4C;
constexpr uint8_t kProgramSegment = 0x62;
constexpr uint8_t kProgramSegmentOld = 0x51;

constexpr uint8_t kDirectConsoleInput = 0xFF;  // DL of 06h
constexpr char kStringEnd = '$';
constexpr char kCarriageReturn = '\r';
constexpr uint16_t kInvalidHandle = 0x06;
constexpr uint16_t kStderr = 2;
constexpr uint16_t kPrinter = 4;  // handles 3 (AUX) and 4 (PRN): open, and nothing there

// What function 30h gives: the versions each DOS trait stands for.
constexpr uint16_t kDosVersionBefore3_3 = 0x1403;  // 3.20 (AL major, AH minor)
constexpr uint16_t kDosVersion5 = 0x0005;          // 5.00
constexpr uint16_t kOemIbm = 0x0000;               // BH 00h, BL serial 0

// Callers narrow DX plus an index to 16 bits before passing it, so a buffer that runs off its
// segment wraps to the start. With DS=1234h, DX=FFFFh and index 1, the offset becomes 0 and the
// address 12340h, not 22340h.
uint32_t At(uint16_t segment, uint16_t offset) {
  return Linear(segment, offset);
}

// Only AX to DX and the carry cross over; DS, ES and the zero flag stay with the caller.
Regs ToRegs(const ServiceRegisters& r) {
  return {.ax = r.ax, .bx = r.bx, .cx = r.cx, .dx = r.dx, .carry = r.carry};
}

std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
  return text;
}

}  // namespace

// Only the kind marks the failure, as exitCode keeps its default 0. INT 21h with AH=3Dh gives
// "unsupported call: INT 21h function AH=3Dh".
ServiceOutcome Unsupported(uint8_t vector, uint8_t function) {
  return {.kind = ServiceOutcome::Kind::kUnsupported,
          .message = "unsupported call: INT " + Hex2(vector) + " function AH=" + Hex2(function)};
}

// Other functions of the same vectors, such as setting the date, answer false.
bool DosServices::IsTickPoll(uint8_t vector, uint8_t function) {
  return (vector == kBiosTimeVector && function == bios::kReadTickCount) ||
         (vector == kDosVector && (function == dos::kGetDate || function == dos::kGetTime));
}

ServiceOutcome DosServices::Call(uint8_t vector, ServiceRegisters& regs) {
  switch (vector) {
    // Nothing to do for a tick: no count is kept in this class.
    case kTimerVector:
    case kUserTickVector:
      return {};
    case kVideoVector:
      return Video(regs);
    case kKeyboardVector:
      return Keyboard(regs);
    case kBiosTimeVector:
      Machine(vector, regs);
      return {};
    // This way out carries no code, so whatever AL holds is ignored.
    case kTerminateVector:
      return {.kind = ServiceOutcome::Kind::kExit, .exitCode = 0, .message = {}};
    case kDosVector:
      return Dos(regs);
    case kMultiplexVector:
      Machine(vector, regs);
      return {};
    default:
      return Unsupported(vector, regs.ah());
  }
}

// Works on a copy, so the trace can show the registers before and after. The trace must come
// before the write-back: until then regs.ah() is still the function the program asked for.
void DosServices::Machine(uint8_t vector, ServiceRegisters& regs) {
  const Regs in = ToRegs(regs);
  Regs out = in;
  machine_.intr(vector, out);
  if (trace_) trace_->Interrupt(machine_.sincePowerOn(), vector, regs.ah(), in, out);
  regs.ax = out.ax;
  regs.bx = out.bx;
  regs.cx = out.cx;
  regs.dx = out.dx;
  regs.carry = out.carry;
}

ServiceOutcome DosServices::Video(ServiceRegisters& regs) {
  if (regs.ah() != kTeletypeOutput) return Unsupported(kVideoVector, regs.ah());
  Write(static_cast<char>(regs.al()));
  return {};
}

ServiceOutcome DosServices::Keyboard(ServiceRegisters& regs) {
  switch (regs.ah()) {
    case kReadKey:
    case kReadExtendedKey: {
      // Never waits: once the keys have run out, AX is 0. A key fills AL only and AH, the scan
      // code, is 0, so 'A' reads as 0041h.
      const int key = NextKey();
      regs.ax = key < 0 ? 0 : static_cast<uint16_t>(key);
      return {};
    }
    case kKeyAvailable:
    case kExtendedKeyAvailable:
      // A peek: nextKey_ does not move, so the next read returns this same key. With no key left
      // the zero flag is set and AX keeps its value.
      regs.zero = nextKey_ >= keys_.size();
      // The cast to an unsigned byte stops sign extension where char is signed: a key of E9h must
      // give 00E9h, not FFE9h.
      if (!regs.zero) regs.ax = static_cast<uint8_t>(keys_[nextKey_]);
      return {};
    case kShiftFlags:
    case kExtendedShiftFlags:
      regs.setAl(0);
      return {};
    default:
      return Unsupported(kKeyboardVector, regs.ah());
  }
}

ServiceOutcome DosServices::Dos(ServiceRegisters& regs) {
  switch (regs.ah()) {
    case kTerminate:
      return {.kind = ServiceOutcome::Kind::kExit, .exitCode = 0, .message = {}};
    case kExit:
      return {.kind = ServiceOutcome::Kind::kExit, .exitCode = regs.al(), .message = {}};
    case kReadWithEcho: {
      const int key = NextKey();
      regs.setAl(key < 0 ? 0 : static_cast<uint8_t>(key));
      // Tests key, not AL: a real key of 0 is echoed, while the end of the keys, which also leaves
      // 0 in AL, is not.
      if (key >= 0) Write(static_cast<char>(key));
      return {};
    }
    case kDirectInput:
    case kReadNoEcho: {
      const int key = NextKey();
      regs.setAl(key < 0 ? 0 : static_cast<uint8_t>(key));
      return {};
    }
    case kDisplayCharacter:
      Write(static_cast<char>(regs.dl()));
      regs.setAl(regs.dl());
      return {};
    case kDirectConsole:
      // FFh in DL selects input, so that one character cannot be written through this function.
      // The zero flag tells "no key" from a key whose value is 0.
      if (regs.dl() == kDirectConsoleInput) {
        const int key = NextKey();
        regs.zero = key < 0;
        regs.setAl(key < 0 ? 0 : static_cast<uint8_t>(key));
      } else {
        Write(static_cast<char>(regs.dl()));
        regs.setAl(regs.dl());
      }
      return {};
    case kDisplayString: {
      // Up to the '$', within the segment: a string without one ends at its end.
      std::string text;
      // The index is wider than 16 bits because a uint16_t could never exceed FFFFh and the loop
      // would not end without a '$'. At most 65536 bytes are taken.
      for (uint32_t i = 0; i <= 0xFFFF; ++i) {
        const char c =
            static_cast<char>(memory_.Byte(At(regs.ds, static_cast<uint16_t>(regs.dx + i))));
        if (c == kStringEnd) break;
        text += c;
      }
      Write(text);
      regs.setAl(static_cast<uint8_t>(kStringEnd));
      return {};
    }
    case kBufferedInput:
      ReadLine(regs);
      return {};
    case kSetVector:
      // The vector table starts at address 0 with four bytes per entry, offset first, then
      // segment. For AL=1Ch the offset goes to 70h and the segment to 72h.
      memory_.SetWord(regs.al() * 4u, regs.dx);
      memory_.SetWord(regs.al() * 4u + 2, regs.ds);
      return {};
    case kGetVector:
      regs.bx = memory_.Word(regs.al() * 4u);
      regs.es = memory_.Word(regs.al() * 4u + 2);
      return {};
    case dos::kGetDate:
    case dos::kGetTime:
    case dos::kSetDate:
    case dos::kSetTime:
      Machine(kDosVector, regs);
      return {};
    case kVersion:
      regs.ax =
          machine_.traits().dos == DosVersion::kBefore3_3 ? kDosVersionBefore3_3 : kDosVersion5;
      regs.bx = kOemIbm;
      regs.cx = 0;
      return {};
    case kReadFile:
      // Handles 0 to 4 exist. Carry has to be cleared explicitly on success, since it arrives with
      // whatever the program last left in it.
      if (regs.bx > kPrinter) {
        regs.carry = true;
        regs.ax = kInvalidHandle;
      } else {
        regs.carry = false;
        // Handles 0 to 2 all read the keyboard; 3 and 4 give 0 bytes, which a program takes as end
        // of file.
        regs.ax = static_cast<uint16_t>(regs.bx <= kStderr ? ReadHandle(regs) : 0);
      }
      return {};
    case kWriteFile:
      if (regs.bx > kPrinter) {
        regs.carry = true;
        regs.ax = kInvalidHandle;
        return {};
      }
      // Handles 0 to 2 share the one console output. Bytes for 3 and 4 are dropped, yet the call
      // still reports all CX bytes as written.
      if (regs.bx <= kStderr) {
        std::string bytes;
        for (uint32_t i = 0; i < regs.cx; ++i) {
          bytes += static_cast<char>(memory_.Byte(At(regs.ds, static_cast<uint16_t>(regs.dx + i))));
        }
        Write(bytes);
      }
      regs.carry = false;
      regs.ax = regs.cx;
      return {};
    case kAllocate:
    case kFree:
    case kResize:
      return DosMemory(regs);
    case kProgramSegment:
    case kProgramSegmentOld:
      regs.bx = psp_;
      return {};
    default:
      return Unsupported(kDosVector, regs.ah());
  }
}

// Assumes success by clearing carry first; each failing path sets it again with an error code in
// AX.
ServiceOutcome DosServices::DosMemory(ServiceRegisters& regs) {
  regs.carry = false;
  switch (regs.ah()) {
    case kAllocate:
      if (const auto segment = blocks_.Allocate(regs.bx)) {
        regs.ax = *segment;
      } else {
        regs.carry = true;
        regs.ax = kInsufficientMemory;
        // A program can ask for FFFFh paragraphs, expect the refusal, and learn from BX how much
        // it can have.
        regs.bx = blocks_.LargestFree();
      }
      break;
    case kFree:
      if (!blocks_.Free(regs.es)) {
        regs.carry = true;
        regs.ax = kInvalidBlock;
      }
      break;
    // This is kResize, the only other function Dos() passes here.
    default:
      switch (blocks_.Resize(regs.es, regs.bx)) {
        case DosMemoryBlocks::Resized::kDone:
          break;
        case DosMemoryBlocks::Resized::kNoSuchBlock:
          regs.carry = true;
          regs.ax = kInvalidBlock;
          break;
        case DosMemoryBlocks::Resized::kTooLarge:
          regs.carry = true;
          regs.ax = kInsufficientMemory;
          regs.bx = blocks_.LargestResize(regs.es);
          break;
      }
      break;
  }
  return {};
}

// An empty write, such as AH=40h with CX=0, never reaches output_.
void DosServices::Write(std::string_view bytes) {
  if (!bytes.empty()) output_(bytes);
}

// Every input call draws on this one queue, and a key taken is not put back. Going through uint8_t
// keeps a key of FFh as 255, distinct from the -1 for no key.
int DosServices::NextKey() {
  if (nextKey_ >= keys_.size()) return -1;
  return static_cast<uint8_t>(keys_[nextKey_++]);
}

void DosServices::ReadLine(ServiceRegisters& regs) {
  // DS:DX: the most characters with the CR, the count read, the characters.
  const uint8_t most = memory_.Byte(At(regs.ds, regs.dx));
  // With no room even for the CR, memory and the key queue are left untouched.
  if (most == 0) return;
  uint8_t count = 0;
  // One place is kept for the CR: a limit of 5 takes at most 4 characters. Keys beyond that stay
  // queued for the next read.
  while (count + 1 < most) {
    const int key = NextKey();
    // The CR that ends the line is consumed but not echoed; the one in the buffer is stored below,
    // also when the keys run out or the buffer fills.
    if (key < 0 || key == kCarriageReturn) break;
    memory_.SetByte(At(regs.ds, static_cast<uint16_t>(regs.dx + 2 + count)),
                    static_cast<uint8_t>(key));
    Write(static_cast<char>(key));
    ++count;
  }
  // The count leaves out the CR. Typing "AB" and CR at limit 5 stores 5, 2, 'A', 'B', CR.
  memory_.SetByte(At(regs.ds, static_cast<uint16_t>(regs.dx + 1)), count);
  memory_.SetByte(At(regs.ds, static_cast<uint16_t>(regs.dx + 2 + count)), kCarriageReturn);
}

// Stops at CX bytes or at the last key. Unlike ReadLine, it stores a CR like any other byte and
// echoes nothing.
uint32_t DosServices::ReadHandle(ServiceRegisters& regs) {
  uint32_t count = 0;
  while (count < regs.cx) {
    const int key = NextKey();
    if (key < 0) break;
    memory_.SetByte(At(regs.ds, static_cast<uint16_t>(regs.dx + count)), static_cast<uint8_t>(key));
    ++count;
  }
  return count;
}

}  // namespace kronvel::dos
