// SPDX-License-Identifier: MIT
// Interrupt 2Fh, AX = 5400h / 5401h: the power manager installed or not.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "emulated_machine.h"
#include "pc/services.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

// The third and fourth fields start at the nonzero markers 1111h and 2222h rather than zero, so a
// handler that clears or overwrites them shows up in the comparisons of whole Regs values below.
// BH and BL may be left out by callers that have nothing to pass there.
Regs PowerCall(uint16_t ax, uint8_t bh = 0, uint8_t bl = 0) {
  Regs r{0, 0, 0x1111, 0x2222, false};
  r.ax = ax;
  r.setBh(bh);
  r.setBl(bl);
  return r;
}

// AX must come back as it was sent: here the answer lies in BX alone, and CX keeps its marker.
TEST(PowerManager, InstalledAnswersTheCheckWithItsSignature) {
  EmulatedMachine m{"power=3"};
  const Regs r = m.Call(kMultiplexVector, PowerCall(power::kInstallationCheck));
  EXPECT_EQ(r.bx, power::kInstalledSignature);
  EXPECT_EQ(r.ax, power::kInstallationCheck);
  EXPECT_EQ(r.cx, 0x1111);
}

TEST(PowerManager, NotInstalledChangesNoRegister) {
  EmulatedMachine m{"power=none"};
  // The set call is included because it asks for a real change: even that must come back with the
  // same registers and leave no state behind.
  for (const Regs call :
       {PowerCall(power::kInstallationCheck), PowerCall(power::kStateControl, power::kGetState),
        PowerCall(power::kStateControl, power::kSetState, power::kStateOff)}) {
    EXPECT_EQ(m.Call(kMultiplexVector, call), call);
  }
  EXPECT_EQ(m.pc.powerState(), std::nullopt);
}

class PowerStateAtStart : public ::testing::TestWithParam<int> {};

// The parameter serves twice, as the setting's digit and as the BL value expected back, so 0 has
// to read as a state of its own.
TEST_P(PowerStateAtStart, IsReportedInBl) {
  EmulatedMachine m{"power=" + std::to_string(GetParam())};
  EXPECT_EQ(m.Call(kMultiplexVector, PowerCall(power::kStateControl, power::kGetState)).bl(),
            GetParam());
}

INSTANTIATE_TEST_SUITE_P(States, PowerStateAtStart, ::testing::Values(0, 1, 2, 3));

struct SetCase {
  const char* name;
  uint8_t requested;
  // The state in force once the call is done. For a refused request that is the starting state: 4
  // asked for with 3 in force leaves 3.
  uint8_t after;
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.name;
}

class PowerSetState : public ::testing::TestWithParam<SetCase> {};

TEST_P(PowerSetState, AcceptsZeroToThreeAndRefusesTheRest) {
  EmulatedMachine m{"power=3"};
  const Regs set = m.Call(kMultiplexVector,
                          PowerCall(power::kStateControl, power::kSetState, GetParam().requested));
  EXPECT_EQ(set.bl(), GetParam().after);  // the state in force
  // A second call reads the state back, so a set call that merely answered with the right BL would
  // not pass.
  EXPECT_EQ(m.Call(kMultiplexVector, PowerCall(power::kStateControl, power::kGetState)).bl(),
            GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(States, PowerSetState,
                         ::testing::Values(SetCase{"Off", 0, 0}, SetCase{"One", 1, 1},
                                           SetCase{"Std", 2, 2}, SetCase{"Adv", 3, 3},
                                           SetCase{"Four", 4, 3}, SetCase{"FF", 0xFF, 3}),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(PowerManager, OtherSubfunctionsChangeNothing) {
  EmulatedMachine m{"power=2"};
  // The start state 2 differs from the BL of 0 passed in. Handling this call as a read would
  // return 2 in BL, and handling it as a set would leave state 0; either one fails a check below.
  const Regs call = PowerCall(power::kStateControl, 0x02, 0x00);
  EXPECT_EQ(m.Call(kMultiplexVector, call), call);
  EXPECT_EQ(m.pc.powerState(), 2);
}

TEST(PowerManager, ChangesStateByItselfWhenSetToCycle) {
  // The round is 3, 0, 2 and back to 3, one step every ten seconds; state 1 is not part of it.
  EmulatedMachine m{"power=3,power-cycle=10"};
  const auto state = [&] {
    return m.Call(kMultiplexVector, PowerCall(power::kStateControl, power::kGetState)).bl();
  };
  EXPECT_EQ(state(), 3);
  m.At(10s);
  EXPECT_EQ(state(), 0);
  m.At(20s);
  EXPECT_EQ(state(), 2);
  m.At(30s);
  EXPECT_EQ(state(), 3);
  m.At(35s);
  // Setting a state restarts the ten seconds. The next step is due at 45 s, not at 40 s, which is
  // why state 1 must still hold at 44 s.
  m.Call(kMultiplexVector, PowerCall(power::kStateControl, power::kSetState, 1));
  m.At(44s);
  EXPECT_EQ(state(), 1);
  m.At(45s);
  EXPECT_EQ(state(), 2);  // a state outside the round joins it before Std
}

TEST(PowerManager, CanBeUnloadedAndLoadedWhileRunning) {
  EmulatedMachine m{"power=3"};
  m.pc.setPowerManager(std::nullopt);
  EXPECT_NE(m.Call(kMultiplexVector, PowerCall(power::kInstallationCheck)).bx,
            power::kInstalledSignature);
  // Zero is a state and loads the manager, whereas nullopt unloads it; code that tested the
  // state's value instead of its presence would mix up the two.
  m.pc.setPowerManager(0);
  EXPECT_EQ(m.Call(kMultiplexVector, PowerCall(power::kInstallationCheck)).bx,
            power::kInstalledSignature);
  EXPECT_EQ(m.pc.powerState(), 0);
}

}  // namespace
}  // namespace kronvel::testing
