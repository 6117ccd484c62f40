// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "pc/pc.h"

namespace kronvel::testing {

// A machine under the contract: the Pc, and the way its time passes (virtual
// on the emulated PC and the fakes, real on a computer).
class ContractMachine {
 public:
  virtual ~ContractMachine() = default;
  virtual Pc& pc() = 0;
  virtual void Wait(std::chrono::nanoseconds wait) = 0;
};

// Where machines legitimately differ, each a named fact of the machine that
// the tests' rows turn into what they expect.
struct MachineFacts {
  // The chip steps the century byte at the change of century (QEMU's model
  // and chipsets that carry it); the PC/AT's chip leaves it in RAM.
  bool chipCarriesCentury = false;
  // The year the BIOS reports for the year byte 00 with the century byte 19:
  // 1900 from a BIOS that reports the byte as stored; the kernel's driver
  // applies its own century rule.
  int biosYearForCentury19Year00 = 1900;
  // DOS's set services change DOS's clock (on the host only with
  // system-clock=writable).
  bool dosSetsItsClock = true;
};

struct ContractFactory {
  std::string name;  // the instantiation's name: letters and digits
  MachineFacts facts;
  std::function<std::unique_ptr<ContractMachine>()> make;
};

// What every machine must do for the clock layer. Each test program
// instantiates it with its machines:
//   INSTANTIATE_TEST_SUITE_P(Machines, PcContract, ValuesIn(factories), ContractName);
class PcContract : public ::testing::TestWithParam<ContractFactory> {
 protected:
  void SetUp() override { machine_ = GetParam().make(); }
  Pc& pc() { return machine_->pc(); }
  void Wait(std::chrono::nanoseconds wait) { machine_->Wait(wait); }
  const MachineFacts& facts() const { return GetParam().facts; }

 private:
  std::unique_ptr<ContractMachine> machine_;
};

std::string ContractName(const ::testing::TestParamInfo<ContractFactory>& info);

}  // namespace kronvel::testing
