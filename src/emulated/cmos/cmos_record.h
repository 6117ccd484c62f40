// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "emulated/cmos/cmos_state.h"

namespace kronvel {

// The contents of a CMOS file: the machine's battery-backed side and the UTC
// instant it describes.
struct CmosRecord {
  CmosState state;
  std::chrono::sys_time<std::chrono::nanoseconds> savedAt;

  friend bool operator==(const CmosRecord&, const CmosRecord&) = default;
};

// Why a file's bytes are not a CMOS record this program can trust.
enum class CmosRecordFault {
  kTruncated,     // shorter than its own header says (an empty file too)
  kOtherFormat,   // not a CMOS file of this program, or longer than one
  kLaterVersion,  // written by a later version of the program
  kChecksum,      // the checksum does not match: damaged
  kBadValue,      // a field holds no value this version knows
};

// The longest file the reader looks at; a longer one is of another format.
inline constexpr size_t kLongestCmosFile = 4096;

// Little-endian, versioned, with a CRC-32 over all that comes before it.
std::string EncodeCmosRecord(const CmosRecord& record);
std::variant<CmosRecord, CmosRecordFault> DecodeCmosRecord(std::string_view bytes);

// "is truncated", "was written by a later version of kronvel2", ...
std::string_view DescribeCmosRecordFault(CmosRecordFault fault);

}  // namespace kronvel
