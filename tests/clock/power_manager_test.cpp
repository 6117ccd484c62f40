// SPDX-License-Identifier: MIT
#include "clock/power_manager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pc/services.h"
#include "recording_pc.h"
#include "service_script.h"

namespace kronvel {
namespace {

// Checks the power-manager routines against a scripted machine: which registers they pass to the
// multiplex interrupt and what they make of the registers that come back. Where an answer matters,
// a test installs a handler for this group, the high byte of AX, before it calls the routine.
// ExpectSingleCall then confirms that the trace holds that one interrupt and nothing else, and
// hands it back so that the registers passed can be compared.
constexpr uint8_t kPowerGroup = power::kInstallationCheck >> 8;

Regs Ax(uint16_t ax) {
  Regs r;
  r.ax = ax;
  return r;
}

// Get and set share one AX value: BH picks the direction and BL carries the state. The get test
// expects 0 in BL.
Regs StateControl(uint8_t subfunction, uint8_t state) {
  Regs r = Ax(power::kStateControl);
  r.setBh(subfunction);
  r.setBl(state);
  return r;
}

struct InstallCase {
  uint16_t bx;
  bool installed;
};

void PrintTo(const InstallCase& c, std::ostream* os) {
  *os << std::uppercase << std::hex << c.bx << "h";
}

class PowerInstalledCheck : public testing::TestWithParam<InstallCase> {};

TEST_P(PowerInstalledCheck, ComparesAllSixteenBitsOfBx) {
  RecordingPc pc;
  const uint16_t bx = GetParam().bx;
  pc.onIntr(kMultiplexVector, kPowerGroup, [bx](Regs& r) {
    r.bx = bx;
    r.ax = 0;  // whatever else comes back is ignored
    // A set carry must not be taken for a failure: the row with the signature still expects true.
    r.carry = true;
  });
  EXPECT_EQ(PowerInstalled(pc), GetParam().installed);
  EXPECT_EQ(ExpectSingleCall(pc, kMultiplexVector, kPowerGroup).regsIn,
            Ax(power::kInstallationCheck));
}

// 504Ch differs from the signature only in the low byte and 514Dh only in the high byte, so
// comparing BL or BH alone would fail a row.
INSTANTIATE_TEST_SUITE_P(Rows, PowerInstalledCheck,
                         testing::Values(InstallCase{power::kInstalledSignature, true},
                                         InstallCase{0x4D50, false},  // bytes swapped
                                         InstallCase{0x0000, false}, InstallCase{0x504C, false},
                                         InstallCase{0x514D, false}, InstallCase{0xFFFF, false}));

// No power manager: the call comes back with the registers as passed.
TEST(PowerInstalled, AnUnansweredCallMeansNotInstalled) {
  RecordingPc pc;
  EXPECT_FALSE(PowerInstalled(pc));
}

// std::to_string widens the byte to a number, so 255 becomes State255, a valid test name.
std::string StateName(const testing::TestParamInfo<uint8_t>& info) {
  return "State" + std::to_string(info.param);
}

class GetPowerStateRead : public testing::TestWithParam<uint8_t> {};

TEST_P(GetPowerStateRead, ReturnsBlAsItComesBack) {
  RecordingPc pc;
  const uint8_t state = GetParam();
  pc.onIntr(kMultiplexVector, kPowerGroup, [state](Regs& r) {
    r.setBl(state);
    r.setBh(0xEE);  // nothing else is tested
    r.carry = true;
  });
  EXPECT_EQ(GetPowerState(pc), state);
  EXPECT_EQ(ExpectSingleCall(pc, kMultiplexVector, kPowerGroup).regsIn,
            StateControl(power::kGetState, 0));
}

// The bare numbers 1, 4 and 255 must come back too, so the routine may neither clamp nor reject a
// state.
INSTANTIATE_TEST_SUITE_P(States, GetPowerStateRead,
                         testing::Values(power::kStateOff, 1, power::kStateStd, power::kStateAdv, 4,
                                         255),
                         StateName);

class SetPowerStateWrite : public testing::TestWithParam<uint8_t> {};

TEST_P(SetPowerStateWrite, PassesTheStateInBl) {
  RecordingPc pc;
  SetPowerState(pc, GetParam());
  EXPECT_EQ(ExpectSingleCall(pc, kMultiplexVector, kPowerGroup).regsIn,
            StateControl(power::kSetState, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(States, SetPowerStateWrite,
                         testing::Values(power::kStateOff, power::kStateStd, power::kStateAdv, 1,
                                         255),
                         StateName);

}  // namespace
}  // namespace kronvel
