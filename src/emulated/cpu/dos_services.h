// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "emulated/cpu/clock_trace.h"
#include "emulated/cpu/dos_memory_blocks.h"
#include "emulated/cpu/guest_memory.h"
#include "emulated/emulated_pc.h"

namespace kronvel::dos {

// The registers a service reads and writes.
struct ServiceRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  bool carry = false;
  bool zero = false;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  uint8_t bl() const { return static_cast<uint8_t>(bx & 0xFF); }
  uint8_t dl() const { return static_cast<uint8_t>(dx & 0xFF); }
  void setAl(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

// What a call did to the run.
struct ServiceOutcome {
  enum class Kind { kReturn, kExit, kUnsupported };
  Kind kind = Kind::kReturn;
  int exitCode = 0;
  std::string message;  // for kUnsupported: names the interrupt and function
};

// The software interrupts a DOS program calls: the machine's own clock
// services (INT 1Ah, INT 21h 2Ah-2Dh, INT 2Fh), and a DOS and BIOS of a
// console with no files around them (docs/dos-programs.md).
class DosServices {
 public:
  using Output = std::function<void(std::string_view)>;

  DosServices(EmulatedPc& machine, GuestMemory& memory, DosMemoryBlocks& blocks, std::string keys,
              Output output, ClockTrace* trace)
      : machine_(machine),
        memory_(memory),
        blocks_(blocks),
        keys_(std::move(keys)),
        output_(std::move(output)),
        trace_(trace) {}

  void setProgramSegment(uint16_t psp) { psp_ = psp; }
  // Whether that call's result is the tick counter's alone (it moves only at
  // a tick) and the call changes nothing else: a loop of such polls may be
  // moved past.
  static bool IsTickPoll(uint8_t vector, uint8_t function);
  ServiceOutcome Call(uint8_t vector, ServiceRegisters& regs);

 private:
  ServiceOutcome Video(ServiceRegisters& regs);
  ServiceOutcome Keyboard(ServiceRegisters& regs);
  ServiceOutcome Dos(ServiceRegisters& regs);
  ServiceOutcome DosMemory(ServiceRegisters& regs);
  // A call of the machine's own: traced with its registers in and out.
  void Machine(uint8_t vector, ServiceRegisters& regs);

  void Write(std::string_view bytes);
  void Write(char c) { Write(std::string_view{&c, 1}); }
  // The next key, or nothing: the keyboard at its end.
  int NextKey();
  void ReadLine(ServiceRegisters& regs);
  uint32_t ReadHandle(ServiceRegisters& regs);

  EmulatedPc& machine_;
  GuestMemory& memory_;
  DosMemoryBlocks& blocks_;
  std::string keys_;
  size_t nextKey_ = 0;
  Output output_;
  ClockTrace* trace_;
  uint16_t psp_ = 0;
};

ServiceOutcome Unsupported(uint8_t vector, uint8_t function);

}  // namespace kronvel::dos
