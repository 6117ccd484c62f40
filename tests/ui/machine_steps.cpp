// SPDX-License-Identifier: MIT
#include "machine_steps.h"

#include <iomanip>
#include <sstream>

#include "pc/pc.h"
#include "pc/rtc_registers.h"

namespace kronvel::testing {
namespace {

// Pads with zeros to at least `digits` places and never cuts a longer value: 0x1A with 2 digits
// gives "1Ah", 0 gives "00h".
std::string Hex(unsigned value, int digits) {
  std::ostringstream text;
  text << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << value << 'h';
  return text.str();
}

}  // namespace

std::vector<std::string> MachineSteps(std::span<const PcOp> trace) {
  std::vector<std::string> steps;
  const PcOp* lastAccess = nullptr;  // the last op other than a pause or the interrupt flag
  for (const PcOp& op : trace) {
    switch (op.kind) {
      case OpKind::kIntr:
        steps.push_back(
            "int " + Hex(op.vector, 2) + "/" +
            (op.vector == kMultiplexVector ? Hex(op.regsIn.ax, 4) : Hex(op.function(), 2)));
        break;
      case OpKind::kOut:
        // Both sides use the masked index, so bits outside the mask neither hide a selection nor
        // show up in its step.
        if (op.port == kRtcIndexPort && (op.value & rtc::kIndexMask) != rtc::kRegA) {
          steps.push_back("rtc " + Hex(op.value & rtc::kIndexMask, 2));
        } else if (op.port == kRtcDataPort) {
          steps.push_back("write " + Hex(op.value, 2));
        }
        break;
      case OpKind::kIn: {
        // A second data read right after the first counts as raw, since the last access is then a
        // read and not a select.
        const bool afterSelect =
            lastAccess &&
            ((lastAccess->kind == OpKind::kOut && lastAccess->port == kRtcIndexPort) ||
             lastAccess->kind == OpKind::kShortJump);
        if (op.port == kRtcDataPort && !afterSelect) steps.push_back("raw");
        break;
      }
      default:
        break;
    }
    // Updated only after the switch, so each op is judged against the one before it. Skipped ops
    // leave an earlier select in force.
    if (op.kind != OpKind::kNop && op.kind != OpKind::kDisableInterrupts &&
        op.kind != OpKind::kEnableInterrupts) {
      lastAccess = &op;
    }
  }
  return steps;
}

}  // namespace kronvel::testing
