// SPDX-License-Identifier: MIT
#include "emulated/cmos/cmos_record.h"

#include <array>
#include <cstdint>

namespace kronvel {
namespace {

// The layout, version 3 (version 1 is the same with the first seven traits
// only, version 2 with the ten traits and no processor; they are read with the
// later traits at their defaults):
//   0   8  magic "KRONCMOS"
//   8   2  version
//   10  2  body length
//   12  .  body: saved-at (8, ns since 1970-01-01 UTC), CMOS RAM (128),
//          until-update (8, ns), held position (8, ns), register C's flags
//          (1), state bits (1: bit 0 oscillator stopped, bit 1 the autumn
//          change made), traits (10: century, post, BIOS date read, midnight,
//          DOS boot, daylight-saving spring, DOS version; from version 2 also
//          DOS's midnight, setup years, setup epoch), from version 3 the
//          processor (5: clock in Hz (4), clocks per instruction (1))
//   end 4  CRC-32 of every byte before it
constexpr std::string_view kMagic = "KRONCMOS";
constexpr uint16_t kVersion = 3;
constexpr uint16_t kFirstVersion = 1;
constexpr uint16_t kSecondVersion = 2;
constexpr size_t kHeaderSize = kMagic.size() + 2 + 2;
constexpr size_t kFirstVersionTraits = 7;
constexpr size_t kSecondVersionTraits = 10;
// Counted in bytes, not in traits: ten of one byte each, then the four-byte clock and the one-byte
// clocks per instruction, so 15.
constexpr size_t kTraits = kSecondVersionTraits + 5;
// The part before the traits is 8 + 128 + 8 + 8 + 1 + 1 = 154 bytes in all three versions, so a
// body is 161, 164 or 169 bytes long, and a whole file of version 3 is 12 + 169 + 4 = 185.
constexpr size_t BodySize(size_t traits) {
  return 8 + rtc::kCmosSize + 8 + 8 + 1 + 1 + traits;
}
constexpr size_t kBodySize = BodySize(kTraits);
constexpr size_t kChecksumSize = 4;
constexpr uint8_t kFlagOscillatorStopped = 0x01;
constexpr uint8_t kFlagFallBackDone = 0x02;
constexpr uint8_t kRegCFlags = rtc::kRegCPeriodic | rtc::kRegCAlarm | rtc::kRegCUpdateEnded;

uint32_t Crc32(std::string_view bytes) {
  // The reflected polynomial of zlib, PNG and Ethernet.
  constexpr uint32_t kPolynomial = 0xEDB88320u;
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    // Through uint8_t first: where char is signed, a byte from 0x80 up would be sign-extended and
    // flip the upper 24 bits of the register too.
    crc ^= static_cast<uint8_t>(c);
    // 0u - 1 is all ones and 0u - 0 is zero, so the polynomial goes in just when the bit shifted
    // out was 1, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (kPolynomial & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutLittle(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads little-endian fields in order from a buffer known to be long enough.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // Does no bounds check of its own, so the caller must have compared the length first. The
  // position moves on by `count`, which makes the order of calls the order of the fields.
  uint64_t Little(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
      value |= uint64_t{static_cast<uint8_t>(bytes_[at_ + i])} << (8 * i);
    }
    at_ += count;
    return value;
  }
  uint8_t Byte() { return static_cast<uint8_t>(Little(1)); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Takes every byte from 0 to `last`, so it fits an enum whose values run from 0 without a gap up
// to `last`. An enumerator added after that one is refused until the call names it. `out` is
// untouched on failure.
template <typename Enum>
bool DecodeEnum(uint8_t byte, Enum last, Enum& out) {
  if (byte > static_cast<uint8_t>(last)) return false;
  out = static_cast<Enum>(byte);
  return true;
}

}  // namespace

std::string EncodeCmosRecord(const CmosRecord& record) {
  std::string out{kMagic};
  PutLittle(out, kVersion, 2);
  PutLittle(out, kBodySize, 2);
  PutLittle(out, static_cast<uint64_t>(record.savedAt.time_since_epoch().count()), 8);
  const RtcState& rtc = record.state.rtc;
  out.append(reinterpret_cast<const char*>(rtc.ram.data()), rtc.ram.size());
  PutLittle(out, static_cast<uint64_t>(rtc.untilUpdate.count()), 8);
  PutLittle(out, static_cast<uint64_t>(rtc.heldPosition.count()), 8);
  PutLittle(out, rtc.flags, 1);
  PutLittle(out,
            (rtc.oscillatorStopped ? kFlagOscillatorStopped : 0) |
                (rtc.fallBackDone ? kFlagFallBackDone : 0),
            1);
  const MachineTraits& t = record.state.traits;
  // The order is the file format: DecodeCmosRecord takes the bytes back in this order, so swapping
  // two here would leave the checksum right and the traits exchanged.
  for (const auto trait :
       {static_cast<uint8_t>(t.century), static_cast<uint8_t>(t.post),
        static_cast<uint8_t>(t.biosDateRead), static_cast<uint8_t>(t.midnight),
        static_cast<uint8_t>(t.dosBoot), static_cast<uint8_t>(t.daylightSavingSpring),
        static_cast<uint8_t>(t.dos), static_cast<uint8_t>(t.dosMidnight),
        static_cast<uint8_t>(t.setupYears), static_cast<uint8_t>(t.setupEpoch)}) {
    PutLittle(out, trait, 1);
  }
  PutLittle(out, t.cpuHz, 4);
  PutLittle(out, t.cpuClocksPerInstruction, 1);
  // The argument is worked out before PutLittle appends anything, so the sum covers header and
  // body but not itself.
  PutLittle(out, Crc32(out), 4);
  return out;
}

// The checks go from the outside in: length, magic, version, size, checksum, then the fields. A
// later version is named before size and checksum are looked at, since its layout may differ from
// the ones known here.
std::variant<CmosRecord, CmosRecordFault> DecodeCmosRecord(std::string_view bytes) {
  if (bytes.size() > kLongestCmosFile) return CmosRecordFault::kOtherFormat;
  // A file cut short within the magic is taken as truncated if what is there matches.
  if (bytes.size() < kHeaderSize) {
    // An empty file and "KRON" count as truncated, while "KRAN" is another format. A file of 8 to
    // 11 bytes with the whole magic is truncated as well.
    return kMagic.starts_with(bytes.substr(0, kMagic.size())) ? CmosRecordFault::kTruncated
                                                              : CmosRecordFault::kOtherFormat;
  }
  if (bytes.substr(0, kMagic.size()) != kMagic) return CmosRecordFault::kOtherFormat;
  Reader header{bytes.substr(kMagic.size())};
  const auto version = static_cast<uint16_t>(header.Little(2));
  const auto bodySize = static_cast<size_t>(header.Little(2));
  if (version > kVersion) return CmosRecordFault::kLaterVersion;
  // For a body of 169 bytes the file must be 185 long: 184 is truncated, 186 another format. The
  // exact match lets the checksum be read from the last four bytes.
  if (bytes.size() < kHeaderSize + bodySize + kChecksumSize) return CmosRecordFault::kTruncated;
  if (bytes.size() > kHeaderSize + bodySize + kChecksumSize) return CmosRecordFault::kOtherFormat;
  const std::string_view covered = bytes.substr(0, kHeaderSize + bodySize);
  if (Reader{bytes.substr(covered.size())}.Little(4) != Crc32(covered)) {
    return CmosRecordFault::kChecksum;
  }
  const bool firstVersion = version == kFirstVersion;
  const bool secondVersion = version == kSecondVersion;
  const size_t traits = firstVersion    ? kFirstVersionTraits
                        : secondVersion ? kSecondVersionTraits
                                        : kTraits;
  // Version 0 has no branch above and is turned away here. The body must be exactly as long as its
  // version's layout, which is what keeps the unchecked reads below within the buffer.
  if ((version != kVersion && !firstVersion && !secondVersion) || bodySize != BodySize(traits)) {
    return CmosRecordFault::kOtherFormat;
  }

  Reader body{bytes.substr(kHeaderSize)};
  CmosRecord record;
  record.savedAt = std::chrono::sys_time<std::chrono::nanoseconds>{
      std::chrono::nanoseconds{static_cast<int64_t>(body.Little(8))}};
  // The host's UTC since 1970, as every save writes it: nothing earlier.
  if (record.savedAt.time_since_epoch() < std::chrono::nanoseconds{0}) {
    return CmosRecordFault::kBadValue;
  }
  RtcState& rtc = record.state.rtc;
  for (uint8_t& byte : rtc.ram) byte = body.Byte();
  rtc.untilUpdate = std::chrono::nanoseconds{static_cast<int64_t>(body.Little(8))};
  // Zero is refused and a full second is taken, the reverse of the held position below.
  if (rtc.untilUpdate <= std::chrono::nanoseconds{0} || rtc.untilUpdate > std::chrono::seconds{1}) {
    return CmosRecordFault::kBadValue;
  }
  rtc.heldPosition = std::chrono::nanoseconds{static_cast<int64_t>(body.Little(8))};
  if (rtc.heldPosition < std::chrono::nanoseconds{0} ||
      rtc.heldPosition >= std::chrono::seconds{1}) {
    return CmosRecordFault::kBadValue;
  }
  rtc.flags = body.Byte();
  if ((rtc.flags & ~kRegCFlags) != 0) return CmosRecordFault::kBadValue;
  const uint8_t bits = body.Byte();
  if ((bits & ~(kFlagOscillatorStopped | kFlagFallBackDone)) != 0) {
    return CmosRecordFault::kBadValue;
  }
  rtc.oscillatorStopped = (bits & kFlagOscillatorStopped) != 0;
  rtc.fallBackDone = (bits & kFlagFallBackDone) != 0;
  MachineTraits& t = record.state.traits;
  // && runs left to right and each DecodeEnum takes one byte, so these lines must stand in file
  // order. A version 1 body ends after the seventh: the last three are then not read and keep
  // their defaults.
  const bool known =
      DecodeEnum(body.Byte(), CenturyMode::kRam37h, t.century) &&
      DecodeEnum(body.Byte(), PostRule::kStandardFix, t.post) &&
      DecodeEnum(body.Byte(), BiosDateRead::kStandardFix, t.biosDateRead) &&
      DecodeEnum(body.Byte(), MidnightReport::kCount, t.midnight) &&
      DecodeEnum(body.Byte(), DosBootRule::kHookCentury, t.dosBoot) &&
      DecodeEnum(body.Byte(), DaylightSavingSpring::kFirstSundayOfApril, t.daylightSavingSpring) &&
      DecodeEnum(body.Byte(), DosVersion::k3_3OrLater, t.dos) &&
      (firstVersion || (DecodeEnum(body.Byte(), DosMidnight::kFlag, t.dosMidnight) &&
                        DecodeEnum(body.Byte(), SetupYears::kTo1999, t.setupYears) &&
                        DecodeEnum(body.Byte(), SetupEpoch::kRefuses, t.setupEpoch)));
  if (!known) return CmosRecordFault::kBadValue;
  // Older files leave the processor at its defaults. These two are plain numbers, with no last
  // value to compare with, so 0 is the one value refused.
  if (traits == kTraits) {
    t.cpuHz = static_cast<uint32_t>(body.Little(4));
    t.cpuClocksPerInstruction = body.Byte();
    if (t.cpuHz == 0 || t.cpuClocksPerInstruction == 0) return CmosRecordFault::kBadValue;
  }
  return record;
}

std::string_view DescribeCmosRecordFault(CmosRecordFault fault) {
  // There is no default, so a compiler that warns of unhandled enumerators can point to a fault
  // added without its text.
  switch (fault) {
    case CmosRecordFault::kTruncated:
      return "is truncated";
    case CmosRecordFault::kOtherFormat:
      return "is not a CMOS file of this version of kronvel2";
    case CmosRecordFault::kLaterVersion:
      return "was written by a later version of kronvel2";
    case CmosRecordFault::kChecksum:
      return "fails its checksum";
    case CmosRecordFault::kBadValue:
      return "holds values this version does not know";
  }
  return "is not readable";
}

}  // namespace kronvel
