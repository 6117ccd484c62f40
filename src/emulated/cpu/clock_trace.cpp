// SPDX-License-Identifier: MIT
#include "emulated/cpu/clock_trace.h"

#include <cstdio>

namespace kronvel::dos {
namespace {

// Turns clock accesses into fixed-width text rows, kept in one string until Table puts a heading
// over them. Port, Interrupt, Memory and Wait each format their own columns and hand them to Row,
// the one place that appends and counts. Rows stand in the order of the calls, as nothing sorts
// them by time.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string Registers(const Regs& r) {
  return "AX=" + Hex(r.ax, 4) + " BX=" + Hex(r.bx, 4) + " CX=" + Hex(r.cx, 4) +
         " DX=" + Hex(r.dx, 4) + " CF=" + (r.carry ? "1" : "0");
}

std::string Seconds(std::chrono::nanoseconds at) {
  char text[32];
  const long long ns = at.count();
  // Takes 16 characters up to 999999 seconds, which keeps the columns under the heading; 1.5 s
  // gives "1.500000000" behind five spaces.
  std::snprintf(text, sizeof text, "%6lld.%09lld", ns / 1'000'000'000, ns % 1'000'000'000);
  return text;
}

// Without the leading spaces, for a duration inside a sentence.
std::string Trimmed(std::string text) {
  // Seconds ends in digits, so there is a character other than a space to find.
  return text.substr(text.find_first_not_of(' '));
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

void ClockTrace::Row(std::chrono::nanoseconds at, const std::string& access,
                     const std::string& index, const std::string& value) {
  if (count_ > kRowLimit) return;
  // Rows 1 to 100,000 are written; the next call finds count_ equal to the limit and writes the
  // notice. count_ then stays at 100,001, so later calls return above.
  if (count_++ == kRowLimit) {
    rows_ += "(the trace stops here: more than " + std::to_string(kRowLimit) + " clock accesses)\n";
    return;
  }
  rows_ += Seconds(at) + "  " + Padded(access, 16) + Padded(index, 7) + value + "\n";
}

void ClockTrace::Port(std::chrono::nanoseconds at, bool write, uint16_t port,
                      std::optional<uint8_t> index, uint8_t value) {
  Row(at, std::string(write ? "out " : "in ") + Hex(port, 2) + "h",
      index ? Hex(*index, 2) + "h" : "", Hex(value, 2) + "h");
}

void ClockTrace::Interrupt(std::chrono::nanoseconds at, uint8_t vector, uint8_t function,
                           const Regs& in, const Regs& out) {
  Row(at, "INT " + Hex(vector, 2) + "h AH=" + Hex(function, 2) + "h", "",
      "in " + Registers(in) + "  out " + Registers(out));
}

void ClockTrace::Memory(std::chrono::nanoseconds at, bool write, uint32_t address, unsigned bytes,
                        uint32_t value) {
  // Segment 40h begins at linear 400h, so address 46Ch shows as 40:6Ch.
  const auto offset = static_cast<uint16_t>(address - 0x400);
  Row(at, std::string(write ? "write " : "read ") + "40:" + Hex(offset, 2) + "h", "",
      Hex(value, static_cast<int>(bytes * 2)) + "h");
}

void ClockTrace::Wait(std::chrono::nanoseconds at, uint64_t polls,
                      std::chrono::nanoseconds waited) {
  Row(at, "wait", "",
      std::to_string(polls) + " more rounds of the same polls, " + Trimmed(Seconds(waited)) +
          " s, until the clock changes");
}

std::string ClockTrace::Table() const {
  if (rows_.empty()) return {};
  return "  machine time    access          index  value\n" + rows_;
}

}  // namespace kronvel::dos
