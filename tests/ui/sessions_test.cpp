// SPDX-License-Identifier: MIT
// The program over many sessions on one CMOS file, on virtual time: each one
// powers on from the file, runs a rollover test through the window and puts
// the real time back, and closes. The RTC must come back each time where the
// true time is, with no second lost per session.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <variant>

#include "cmos_file_reading.h"
#include "emulated/battery_backed_pc.h"
#include "form_fixture.h"
#include "ui/combo_box.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using std::chrono::duration;
using std::chrono::nanoseconds;

// The machine's true local time is its first start plus the virtual time since.
constexpr auto kFirstStart = std::chrono::local_days{std::chrono::year{2026} / 6 / 15} + 10h;

class SessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kronvel-sessions-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    config_.cmosFile = (folder_ / "cmos").string();
    config_.power = std::nullopt;  // no power manager: no warning to answer
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<BatteryBackedPc> PowerOn(const MachineConfig& config) {
    auto started = BatteryBackedPc::Start(time_, config, log_, [this] { return Utc(); });
    if (auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
      ADD_FAILURE() << refused->message;
      return nullptr;
    }
    return std::move(std::get<std::unique_ptr<BatteryBackedPc>>(started));
  }

  std::chrono::sys_time<nanoseconds> Utc() const {
    return std::chrono::sys_days{std::chrono::year{2026} / 6 / 15} + 8h + time_.now();
  }
  std::chrono::local_time<nanoseconds> TrueNow() const { return kFirstStart + time_.now(); }

  // How far the RTC in the file is from the true time now.
  nanoseconds RtcError() {
    const auto record = testing::ReadCmosFile(config_.cmosFile);
    EXPECT_TRUE(record);
    if (!record) return nanoseconds::max();
    return testing::RtcTimeAt(*record, Utc()) - TrueNow();
  }

  fs::path folder_;
  MachineConfig config_;
  VirtualTimeSource time_;
  std::ostringstream log_;
};

// Each session starts at its own instant of the RTC's second and runs its
// test for its own fraction of one, so every relation between the chip's phase
// and DOS's (which boots from the RTC's whole seconds) comes up. The window is
// closed after a restore, or during the test as an ending signal closes it.
TEST_F(SessionsTest, FiftySessionsWithATestEachLoseNoTime) {
  const struct {
    const char* name;
    bool restore;
  } cases[] = {{.name = "restore, then close", .restore = true},
               {.name = "closed during the test", .restore = false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(config_.cmosFile);
    MachineConfig first = config_;
    first.start = std::chrono::time_point_cast<std::chrono::seconds>(TrueNow());
    PowerOn(first).reset();
    const nanoseconds atFirstStart = RtcError();
    std::mt19937_64 rng{20};
    std::uniform_int_distribution<int64_t> fraction{0, 999'999'999};
    for (int session = 0; session < 50; ++session) {
      time_.advance(std::chrono::seconds{30 + session} + nanoseconds{fraction(rng)});
      auto machine = PowerOn(config_);
      ASSERT_TRUE(machine);
      {
        testing::Form form{machine->pc()};
        form->FormPaint();
        const auto tick = [&](nanoseconds wait) {
          time_.advance(wait);
          form.Tick();
        };
        tick(nanoseconds{fraction(rng)});
        form->ComboBox1->SetItemIndex(session % 7);
        form->ChangeDos->setChecked(session % 2 == 0);
        form->Simulate1->trigger();
        for (int second = 0; second < 5; ++second) tick(1s);
        if (c.restore) {
          form->Restore1->trigger();
          tick(1s);
        }
        time_.advance(nanoseconds{fraction(rng)});
        form->close();
      }
      machine.reset();
      // The chip keeps time to a cycle of its 32.768 kHz time base.
      const nanoseconds drift = RtcError() - atFirstStart;
      ASSERT_LT(std::chrono::abs(drift), 31us) << "session " << session << ": the RTC moved by "
                                               << duration<double>(drift).count() << " s";
    }
  }
  EXPECT_EQ(log_.str(), "");
}

}  // namespace
}  // namespace kronvel
