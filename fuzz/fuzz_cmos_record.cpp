// SPDX-License-Identifier: MIT
// The CMOS file is outside input: any bytes are a record or a named fault,
// never a crash. A record read back writes the same record, and a machine
// powers on from it after any time off and answers as a PC does.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "emulated/cmos/cmos_record.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "pc/services.h"
#include "pc/time_source.h"

#include "require.h"

using kronvel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kronvel;
  using namespace std::chrono;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = DecodeCmosRecord(bytes);
  if (const auto* fault = std::get_if<CmosRecordFault>(&decoded)) {
    Require(!DescribeCmosRecordFault(*fault).empty());
    return 0;
  }
  const CmosRecord& record = std::get<CmosRecord>(decoded);
  // A record of the current version writes back byte for byte; an older one
  // is written in the current version, which reads back as the same record.
  const std::string encoded = EncodeCmosRecord(record);
  const auto reread = DecodeCmosRecord(encoded);
  Require(std::holds_alternative<CmosRecord>(reread) && std::get<CmosRecord>(reread) == record);
  Require(encoded == bytes || encoded.size() > bytes.size());

  // Off for as long as the saved instant says, within what machine time holds.
  const nanoseconds off{
      static_cast<int64_t>(static_cast<uint64_t>(record.savedAt.time_since_epoch().count()) %
                           (hours{24 * 366 * 150}.count()))};
  VirtualTimeSource time;
  EmulatedPc pc(time, MachineConfig{}, record.state, off);
  Require(pc.traits() == record.state.traits);
  Regs date;
  date.setAh(dos::kGetDate);
  pc.intr(kDosVector, date);
  Require(year_month_day{year{date.cx}, month{date.dh()}, day{date.dl()}}.ok());
  Regs clock;
  clock.setAh(dos::kGetTime);
  pc.intr(kDosVector, clock);
  Require(clock.ch() < 24 && clock.cl() < 60 && clock.dh() < 60 && clock.dl() < 100);
  time.advance(seconds{90});
  pc.PowerCycle(days{400});
  Require(pc.Cmos().traits == record.state.traits);
  return 0;
}
