// SPDX-License-Identifier: MIT
// The CMOS file's bytes: a record read back as written, and every kind of
// bytes that must not be trusted.
#include "emulated/cmos/cmos_record.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <variant>

namespace kronvel {
namespace {

using namespace std::chrono_literals;

CmosRecord Sample() {
  CmosRecord record;
  for (size_t i = 0; i < record.state.rtc.ram.size(); ++i) {
    record.state.rtc.ram[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  record.state.rtc.untilUpdate = 123456789ns;
  record.state.rtc.heldPosition = 987654321ns;
  record.state.rtc.flags = rtc::kRegCAlarm | rtc::kRegCUpdateEnded;
  record.state.rtc.fallBackDone = true;
  record.state.rtc.oscillatorStopped = true;
  record.state.traits = {.century = CenturyMode::kChip,
                         .post = PostRule::kYearRange,
                         .biosDateRead = BiosDateRead::kRepairCentury,
                         .midnight = MidnightReport::kCount,
                         .dosBoot = DosBootRule::kMapNineteens,
                         .daylightSavingSpring = DaylightSavingSpring::kFirstSundayOfApril,
                         .dos = DosVersion::kBefore3_3,
                         .dosMidnight = DosMidnight::kFlag,
                         .setupYears = SetupYears::kTo1999,
                         .setupEpoch = SetupEpoch::kRefuses,
                         .cpuHz = 66'000'000,
                         .cpuClocksPerInstruction = 2};
  record.savedAt = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + 17h + 123ns;
  return record;
}

std::variant<CmosRecord, CmosRecordFault> Decoded(const std::string& bytes) {
  return DecodeCmosRecord(bytes);
}

TEST(CmosRecord, ReadsBackAsWritten) {
  const CmosRecord record = Sample();
  const auto decoded = Decoded(EncodeCmosRecord(record));
  ASSERT_TRUE(std::holds_alternative<CmosRecord>(decoded));
  EXPECT_EQ(std::get<CmosRecord>(decoded), record);

  const CmosRecord plain{};  // all zeros but a whole second to the next update
  EXPECT_EQ(std::get<CmosRecord>(Decoded(EncodeCmosRecord(plain))), plain);

  // Each state bit alone, so that the two cannot be read for each other.
  for (const bool stopped : {false, true}) {
    CmosRecord one = Sample();
    one.state.rtc.oscillatorStopped = stopped;
    one.state.rtc.fallBackDone = !stopped;
    EXPECT_EQ(std::get<CmosRecord>(Decoded(EncodeCmosRecord(one))), one) << stopped;
  }
}

// Sets the checksum (the last four bytes, CRC-32) right again after a change,
// so that only the change itself is judged.
std::string Resealed(std::string bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i + 4 < bytes.size(); ++i) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  for (size_t i = 0; i < 4; ++i) {
    bytes[bytes.size() - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  }
  return bytes;
}

struct FaultCase {
  const char* name;
  std::string bytes;
  CmosRecordFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class UntrustedBytes : public ::testing::TestWithParam<FaultCase> {};

TEST_P(UntrustedBytes, AreNeverARecord) {
  const auto decoded = Decoded(GetParam().bytes);
  ASSERT_TRUE(std::holds_alternative<CmosRecordFault>(decoded));
  EXPECT_EQ(std::get<CmosRecordFault>(decoded), GetParam().fault);
  EXPECT_FALSE(DescribeCmosRecordFault(GetParam().fault).empty());
}

std::string WithByte(size_t at, char value, bool reseal) {
  std::string bytes = EncodeCmosRecord(Sample());
  bytes[at] = value;
  return reseal ? Resealed(bytes) : bytes;
}

// Offsets in the layout: header 12 bytes, then saved-at 8, RAM 128, until-update
// 8 (at 148), held position 8 (156), register C's flags (164), state bits
// (165), traits (166-175), the processor (176-180), checksum (181-184).
INSTANTIATE_TEST_SUITE_P(
    Kinds, UntrustedBytes,
    ::testing::Values(
        FaultCase{"Empty", "", CmosRecordFault::kTruncated},
        FaultCase{"CutInTheMagic", "KRON", CmosRecordFault::kTruncated},
        FaultCase{"CutInTheBody", EncodeCmosRecord(Sample()).substr(0, 100),
                  CmosRecordFault::kTruncated},
        FaultCase{"CutInTheChecksum", EncodeCmosRecord(Sample()).substr(0, 183),
                  CmosRecordFault::kTruncated},
        FaultCase{"Text", "year=1999\n", CmosRecordFault::kOtherFormat},
        FaultCase{"TrailingBytes", EncodeCmosRecord(Sample()) + "x", CmosRecordFault::kOtherFormat},
        FaultCase{"Huge", std::string(kLongestCmosFile + 1, 'K'), CmosRecordFault::kOtherFormat},
        FaultCase{"LaterVersion", WithByte(8, 4, true), CmosRecordFault::kLaterVersion},
        FaultCase{"EarlierVersion", WithByte(8, 0, true), CmosRecordFault::kOtherFormat},
        FaultCase{"OneBitFlipped", WithByte(40, 0x7F, false), CmosRecordFault::kChecksum},
        FaultCase{"ChecksumFlipped", WithByte(182, 0x00, false), CmosRecordFault::kChecksum},
        FaultCase{"NoTimeToTheUpdate",
                  [] {
                    std::string b = EncodeCmosRecord(Sample());
                    for (int i = 148; i < 156; ++i) b[i] = 0;
                    return Resealed(b);
                  }(),
                  CmosRecordFault::kBadValue},
        FaultCase{"HeldPastASecond", WithByte(163, 0x7F, true), CmosRecordFault::kBadValue},
        FaultCase{"NoSuchRegisterCFlag", WithByte(164, 0x01, true), CmosRecordFault::kBadValue},
        FaultCase{"UnknownStateBit", WithByte(165, 0x04, true), CmosRecordFault::kBadValue},
        FaultCase{"UnknownTrait", WithByte(167, 9, true), CmosRecordFault::kBadValue},
        FaultCase{"UnknownLaterTrait", WithByte(173, 9, true), CmosRecordFault::kBadValue},
        FaultCase{"NoProcessorClock",
                  [] {
                    std::string b = EncodeCmosRecord(Sample());
                    for (int i = 176; i < 180; ++i) b[i] = 0;
                    return Resealed(b);
                  }(),
                  CmosRecordFault::kBadValue},
        FaultCase{"NoClocksPerInstruction", WithByte(180, 0, true), CmosRecordFault::kBadValue},
        // A version-1 body length on a version-2 file, and the reverse.
        FaultCase{"BodyOfTheOtherVersion", WithByte(10, static_cast<char>(161), true),
                  CmosRecordFault::kOtherFormat},
        // The oldest time the field holds: before 1970, never a host's save.
        FaultCase{"SavedBefore1970", WithByte(19, static_cast<char>(0x80), true),
                  CmosRecordFault::kBadValue}),
    [](const auto& info) { return std::string{info.param.name}; });

// Files of the earlier versions (seven traits; ten and no processor) still
// load: the traits added since take their defaults, the machine it was.
TEST(CmosRecord, EarlierVersionsLoadWithTheLaterTraitsAtTheirDefaults) {
  const CmosRecord record = Sample();
  const MachineTraits defaults;
  for (const auto& [version, at, later] :
       {std::tuple<char, size_t, size_t>{1, 173, 8}, std::tuple<char, size_t, size_t>{2, 176, 5}}) {
    SCOPED_TRACE(static_cast<int>(version));
    std::string bytes = EncodeCmosRecord(record);
    bytes.erase(at, later);
    bytes[8] = version;
    bytes[10] = static_cast<char>(bytes[10] - later);
    const auto decoded = Decoded(Resealed(bytes));
    ASSERT_TRUE(std::holds_alternative<CmosRecord>(decoded));
    CmosRecord expected = record;
    if (version == 1) {
      expected.state.traits.dosMidnight = defaults.dosMidnight;
      expected.state.traits.setupYears = defaults.setupYears;
      expected.state.traits.setupEpoch = defaults.setupEpoch;
    }
    expected.state.traits.cpuHz = defaults.cpuHz;
    expected.state.traits.cpuClocksPerInstruction = defaults.cpuClocksPerInstruction;
    EXPECT_EQ(std::get<CmosRecord>(decoded), expected);
  }
}

// Whatever single byte changes, the record is not taken as it was.
TEST(CmosRecord, AnyChangedByteIsCaught) {
  const std::string good = EncodeCmosRecord(Sample());
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    EXPECT_TRUE(std::holds_alternative<CmosRecordFault>(Decoded(bytes))) << "byte " << at;
  }
}

}  // namespace
}  // namespace kronvel
