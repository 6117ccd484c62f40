// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/regs.h"

namespace kronvel::dos {

// Every clock access a program makes, as a table: the machine time since
// power-on, the access (a port, an interrupt and its function, the BIOS data
// area's tick count or midnight byte), the RTC register selected, and the value
// or the registers in and out. At most kRowLimit rows: a program that polls
// for minutes would otherwise fill the host's memory; the last row says so.
class ClockTrace {
 public:
  static constexpr size_t kRowLimit = 100'000;

  void Port(std::chrono::nanoseconds at, bool write, uint16_t port, std::optional<uint8_t> index,
            uint8_t value);
  void Interrupt(std::chrono::nanoseconds at, uint8_t vector, uint8_t function, const Regs& in,
                 const Regs& out);
  void Memory(std::chrono::nanoseconds at, bool write, uint32_t address, unsigned bytes,
              uint32_t value);
  // A stretch of rounds of the same polls the machine did not run one by one.
  void Wait(std::chrono::nanoseconds at, uint64_t polls, std::chrono::nanoseconds waited);

  // The table with its heading, or empty when nothing was accessed.
  std::string Table() const;

 private:
  void Row(std::chrono::nanoseconds at, const std::string& access, const std::string& index,
           const std::string& value);

  std::string rows_;
  size_t count_ = 0;
};

}  // namespace kronvel::dos
