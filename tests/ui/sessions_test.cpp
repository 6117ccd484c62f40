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
#include "form_fixture.h"
#include "platform/battery_backed_pc.h"
#include "ui/combo_box.h"
#include "ui/main_window.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using std::chrono::duration;
using std::chrono::nanoseconds;

// The machine's true local time is its first start plus the virtual time since.
constexpr auto kFirstStart =
    std::chrono::local_days{std::chrono::year{2026} / 6 / 15} + 10h;  // 10:00:00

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

TEST_F(SessionsTest, FiftySessionsWithATestEachLoseNoTime) {
  MachineConfig first = config_;
  first.start = std::chrono::time_point_cast<std::chrono::seconds>(kFirstStart);
  PowerOn(first).reset();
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
      form->Restore1->trigger();
      tick(1s);
      tick(nanoseconds{fraction(rng)});
      form->close();
    }
    machine.reset();
    const nanoseconds error = RtcError();
    printf("%d %.9f\n", session, duration<double>(error).count());
    EXPECT_LT(std::chrono::abs(error), 1s)
        << "session " << session << ": RTC off by " << duration<double>(error).count() << " s";
  }
}

}  // namespace
}  // namespace kronvel
