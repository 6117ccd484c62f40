// SPDX-License-Identifier: MIT
// The contract on this virtual PC's own chip, driver and system clock.
#include <chrono>
#include <thread>
#include <vector>

#include "pc_contract.h"
#include "real_host.h"

namespace kronvel::testing {
namespace {

class RealHostMachine final : public ContractMachine {
 public:
  explicit RealHostMachine(bool writable) : pc_(OpenRealHost(writable)) {}
  Pc& pc() override { return *pc_; }
  void Wait(std::chrono::nanoseconds wait) override { std::this_thread::sleep_for(wait); }

 private:
  std::unique_ptr<HostPc> pc_;
};

// QEMU's chip steps the century byte itself. Its ACPI tables name no century
// byte, so the kernel's driver leaves that byte alone and reads a two-digit
// year below 70 as 20xx, whatever the byte holds.
constexpr MachineFacts kQemu{
    .chipCarriesCentury = true, .biosYearForCentury19Year00 = 2000, .dosSetsItsClock = true};

std::vector<ContractFactory> Factories() {
  MachineFacts readOnly = kQemu;
  readOnly.dosSetsItsClock = false;
  return {
      {.name = "QemuSystemClockWritable",
       .facts = kQemu,
       .make = [] { return std::make_unique<RealHostMachine>(true); }},
      {.name = "QemuSystemClockReadOnly",
       .facts = readOnly,
       .make = [] { return std::make_unique<RealHostMachine>(false); }},
  };
}

INSTANTIATE_TEST_SUITE_P(Host, PcContract, ::testing::ValuesIn(Factories()), ContractName);

}  // namespace
}  // namespace kronvel::testing
