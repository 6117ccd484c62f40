// SPDX-License-Identifier: MIT
// The contract on the machines of the normal build: the emulated PC, and the
// host machine over a fake computer with its system clock writable and not.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "fake_host_devices.h"
#include "host/host_pc.h"
#include "pc/time_source.h"
#include "pc_contract.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono;

constexpr local_seconds kStart{local_days{year{2026} / 3 / 10} + hours{10}};

class EmulatedMachine final : public ContractMachine {
 public:
  explicit EmulatedMachine(const std::string& settings)
      : config_(std::get<MachineConfig>(ParseMachineConfig(settings))), pc_(time_, config_) {}
  Pc& pc() override { return pc_; }
  void Wait(nanoseconds wait) override { time_.advance(wait); }

 private:
  VirtualTimeSource time_;
  MachineConfig config_;
  EmulatedPc pc_;
};

class FakeHostMachine final : public ContractMachine {
 public:
  explicit FakeHostMachine(bool writable, bool acpiCentury = true) {
    auto devices = std::make_unique<FakeHostDevices>(time_, kStart);
    devices->acpiCentury = acpiCentury;
    pc_ = std::make_unique<HostPc>(std::move(devices), writable);
  }
  Pc& pc() override { return *pc_; }
  void Wait(nanoseconds wait) override { time_.advance(wait); }

 private:
  VirtualTimeSource time_;
  std::unique_ptr<HostPc> pc_;
};

// The fake's driver takes the century byte as the ACPI century, as stored.
std::vector<ContractFactory> Factories() {
  return {
      {.name = "EmulatedAt",
       .facts = {.chipCarriesCentury = false,
                 .biosYearForCentury19Year00 = 1900,
                 .dosSetsItsClock = true},
       .make = [] { return std::make_unique<EmulatedMachine>("start=2026-03-10T10:00:00"); }},
      {.name = "EmulatedChipCentury",
       .facts = {.chipCarriesCentury = true,
                 .biosYearForCentury19Year00 = 1900,
                 .dosSetsItsClock = true},
       .make =
           [] {
             return std::make_unique<EmulatedMachine>(
                 "start=2026-03-10T10:00:00,profile=chip-century");
           }},
      {.name = "FakeHostSystemClockWritable",
       .facts = {.chipCarriesCentury = true,
                 .biosYearForCentury19Year00 = 1900,
                 .dosSetsItsClock = true},
       .make = [] { return std::make_unique<FakeHostMachine>(true); }},
      {.name = "FakeHostSystemClockReadOnly",
       .facts = {.chipCarriesCentury = true,
                 .biosYearForCentury19Year00 = 1900,
                 .dosSetsItsClock = false},
       .make = [] { return std::make_unique<FakeHostMachine>(false); }},
      // As in QEMU's PC under Debian's kernel: the driver's own century rule.
      {.name = "FakeHostWithoutAcpiCentury",
       .facts = {.chipCarriesCentury = true,
                 .biosYearForCentury19Year00 = 2000,
                 .dosSetsItsClock = true},
       .make = [] { return std::make_unique<FakeHostMachine>(true, false); }},
  };
}

INSTANTIATE_TEST_SUITE_P(Machines, PcContract, ::testing::ValuesIn(Factories()), ContractName);

}  // namespace
}  // namespace kronvel::testing
