// The CMOS file on disk: kept whole by atomic replacement, held by one program,
// bad files moved aside and never overwritten, failed writes reported once,
// and the program's machine powering on from it.
#include "platform/cmos_file.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "platform/battery_backed_pc.h"
#include "platform/machine_profiles.h"
#include "platform/rtc_registers.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Root passes every permission check through its file capabilities; with them
// out of this thread's effective set it is held to a folder's mode bits like
// any user, and gets them back at the end of the scope.
class WithoutFileOverride {
 public:
  // Version 3 of the capability interface passes the 64-bit sets as two 32-bit halves, hence the
  // arrays of two. The header's pid stays 0, which means the calling thread. If either call fails,
  // active_ stays false and the destructor has nothing to put back.
  WithoutFileOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    // These three capabilities have numbers below 32, so they all lie in the first half. Only the
    // effective set shrinks; the permitted set keeps them, and that is what lets the destructor
    // raise them again.
    reduced[0].effective &=
        ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER);
    active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutFileOverride() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
  // A copy would put the saved sets back at the end of its own scope, while the first object still
  // counts on them being reduced.
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;
  bool active() const { return active_; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

// A folder of the test's own, removed after.
class CmosFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X's, so it needs a buffer it may change,
    // not a constant.
    std::string pattern = (fs::temp_directory_path() / "kronvel-cmos-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = (folder_ / "cmos").string();
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may leave the folder without write permission, and then its entries could not be
    // removed. Errors are ignored here, so a failed clean-up does not fail the test.
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }

  // A refusal is recorded as a test failure with its message and gives null; tests that expect a
  // refusal call CmosFile::Open themselves.
  std::unique_ptr<CmosFile> Open() {
    auto opened = CmosFile::Open(path_, log_);
    if (auto* refused = std::get_if<CmosFile::Refused>(&opened)) {
      ADD_FAILURE() << refused->message;
      return nullptr;
    }
    return std::move(std::get<std::unique_ptr<CmosFile>>(opened));
  }

  // The temporary stream truncates the file and closes at the end of the statement, so the bytes
  // are written out before the caller goes on.
  void WriteFile(const std::string& bytes) { std::ofstream{path_, std::ios::binary} << bytes; }
  std::string ReadFile(const std::string& path) {
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
  }
  // Empties the log as it reads it, so each call gives only what was reported since the one
  // before.
  std::string TakeLog() {
    std::string text = log_.str();
    log_.str({});
    return text;
  }

  fs::path folder_;
  std::string path_;
  std::ostringstream log_;
};

// The seconds go in as a plain binary number and also move savedAt, so two records differ in both
// places: Record(7) holds the byte 7 and was saved at 00:00:07 on 2026-01-01.
CmosRecord Record(uint8_t seconds) {
  CmosRecord record;
  record.state.rtc.ram[rtc::kSeconds] = seconds;
  record.savedAt = std::chrono::sys_days{std::chrono::year{2026} / 1 / 1} + 1s * seconds;
  return record;
}

TEST_F(CmosFileTest, SavesWholeFilesAndLoadsThem) {
  auto file = Open();
  EXPECT_EQ(file->Load(), std::nullopt);  // no file yet: a new battery
  ASSERT_TRUE(file->Save(Record(1)));
  ASSERT_TRUE(file->Save(Record(2)));
  EXPECT_EQ(file->Load(), Record(2));
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
  // Neither the first load without a file nor a successful save is worth a report.
  EXPECT_EQ(TakeLog(), "");
}

// A program killed at any instant of a save, most of all while the file is
// being replaced, leaves the old record or the new, never a broken file.
TEST_F(CmosFileTest, KilledWhileReplacingLeavesAWholeFile) {
  {
    // The first record makes sure there is a file to decode even if a child dies before its first
    // save. The scope ends the parent's hold on the file, without which each child would be
    // refused.
    auto file = Open();
    ASSERT_TRUE(file->Save(Record(0)));
  }
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ostringstream quiet;
      auto opened = CmosFile::Open(path_, quiet);
      // _exit leaves the forked copy without running the test framework's exit handlers; the
      // parent sees the status 3 in its check below.
      if (!std::holds_alternative<std::unique_ptr<CmosFile>>(opened)) ::_exit(3);
      auto& file = *std::get<std::unique_ptr<CmosFile>>(opened);
      for (uint8_t n = 0;; ++n) file.Save(Record(n % 60));
    }
    // The delay moves through the save loop from round to round: 300 µs in round 0, 697 in round
    // 1, and in round 13, where 5161 wraps to 161, 461. The longest is 5064 µs, in round 12.
    std::this_thread::sleep_for(std::chrono::microseconds{300 + round * 397 % 5000});
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child's loop has no end, so the signal is the only expected way out; a child that could
    // not open the file exits and is caught here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
    // Decoded straight from the bytes, not through Load, which would move a broken file aside and
    // return nothing, just as for no file.
    const auto record = DecodeCmosRecord(ReadFile(path_));
    EXPECT_TRUE(std::holds_alternative<CmosRecord>(record)) << "round " << round;
  }
}

TEST_F(CmosFileTest, MakesTheFolder) {
  // Two levels of folders do not exist yet, so making just the last one would not be enough.
  path_ = (folder_ / "state" / "kronvel" / "cmos").string();
  auto file = Open();
  EXPECT_TRUE(file->Save(Record(3)));
  EXPECT_EQ(file->Load(), Record(3));
}

TEST_F(CmosFileTest, ASecondProgramOnTheFileIsRefused) {
  auto first = Open();
  auto second = CmosFile::Open(path_, log_);
  ASSERT_TRUE(std::holds_alternative<CmosFile::Refused>(second));
  const std::string& message = std::get<CmosFile::Refused>(second).message;
  EXPECT_NE(message.find(path_), std::string::npos) << message;
  EXPECT_NE(message.find("cmos="), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;

  // The hold lasts as long as the CmosFile object, so destroying it is enough for the next Open to
  // succeed.
  first.reset();  // the first program ends: the file is free
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<CmosFile>>(CmosFile::Open(path_, log_)));
}

struct BadFileCase {
  const char* name;
  std::string bytes;
  const char* says;  // in the report
};

// GoogleTest finds this by argument type and prints the case's name in place of the object's raw
// bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class BadCmosFile : public CmosFileTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadCmosFile, IsMovedAsideNeverOverwritten) {
  WriteFile(GetParam().bytes);
  WriteFile(GetParam().bytes);
  auto file = Open();
  // A bad file loads like no file at all, so the caller starts as with a new battery; the
  // difference shows in the report and in the file kept aside.
  EXPECT_EQ(file->Load(), std::nullopt);
  const std::string report = TakeLog();
  EXPECT_NE(report.find(GetParam().says), std::string::npos) << report;
  EXPECT_NE(report.find(path_ + ".bad"), std::string::npos) << report;
  EXPECT_NE(report.find("cmos="), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_EQ(ReadFile(path_ + ".bad"), GetParam().bytes);
  EXPECT_FALSE(fs::exists(path_));

  // The next bad file does not replace the first one kept.
  WriteFile(GetParam().bytes + "!");
  // The added "!" tells the two bad files apart: the second must land in .bad.1 while .bad still
  // holds the first one's bytes.
  EXPECT_EQ(file->Load(), std::nullopt);
  EXPECT_NE(TakeLog().find(path_ + ".bad.1"), std::string::npos);
  EXPECT_EQ(ReadFile(path_ + ".bad"), GetParam().bytes);
  EXPECT_EQ(ReadFile(path_ + ".bad.1"), GetParam().bytes + "!");
}

std::string Good() {
  return EncodeCmosRecord(Record(7));
}

// Each case but the huge and the other-format one starts from a good record or cuts it short, so
// that one defect decides the report. An empty file counts as truncated.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadCmosFile,
    ::testing::Values(BadFileCase{"Empty", "", "truncated"},
                      BadFileCase{"Truncated", Good().substr(0, 60), "truncated"},
                      BadFileCase{"OtherFormat", "[cmos]\nyear=99\n", "not a CMOS file"},
                      BadFileCase{"LaterVersion",
                                  [] {
                                    std::string b = Good();
                                    // No checksum is worked out again after this change, yet the
                                    // report must speak of the version.
                                    b[8] = 9;
                                    return b;
                                  }(),
                                  "later version"},
                      BadFileCase{"Checksum",
                                  [] {
                                    std::string b = Good();
                                    // Flipping a bit changes the byte whatever it held, which
                                    // storing a fixed value would not guarantee; the length stays
                                    // right.
                                    b[30] ^= 1;
                                    return b;
                                  }(),
                                  "checksum"},
                      BadFileCase{"Huge", std::string(1 << 20, '\0'), "longer than any CMOS file"}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST_F(CmosFileTest, AFailedWriteIsReportedOnceAndRunsOnInMemory) {
  // A folder that is a file: nothing can be made in it, even by root.
  std::ofstream{(folder_ / "plain").string()} << "x";
  path_ = (folder_ / "plain" / "cmos").string();
  // Opening must succeed even here, since Open() counts a refusal as a failure; the trouble is
  // first reported by Save.
  auto file = Open();
  EXPECT_FALSE(file->Save(Record(1)));
  EXPECT_FALSE(file->Save(Record(2)));
  const std::string report = TakeLog();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_NE(report.find("in memory"), std::string::npos) << report;
}

TEST_F(CmosFileTest, AReadOnlyFolderIsReadButNotWritten) {
  // Declared first, so it outlasts both files below and ends before TearDown, which then has the
  // capabilities back.
  WithoutFileOverride asAnyUser;
  if (::geteuid() == 0 && !asAnyUser.active()) {
    GTEST_SKIP() << "root writes to read-only folders, and cannot give that up here";
  }
  {
    auto file = Open();
    ASSERT_TRUE(file->Save(Record(4)));
  }
  // Read and execute still allow the file to be found and read, but no entry can be made or
  // renamed in the folder, which replacing the file needs.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  auto file = Open();
  EXPECT_EQ(file->Load(), Record(4));
  EXPECT_FALSE(file->Save(Record(5)));
  EXPECT_NE(TakeLog().find("in memory"), std::string::npos);
  // The failed save left the old record in place: Load gives what is on disk, not the record that
  // could not be written.
  EXPECT_EQ(file->Load(), Record(4));
}

// The program's machine on a file, on virtual time and a host clock of the test's.
class BatteryBackedPcTest : public CmosFileTest {
 protected:
  std::unique_ptr<BatteryBackedPc> Start(const std::string& settings) {
    auto parsed = ParseMachineConfig(settings);
    MachineConfig config = std::get<MachineConfig>(parsed);
    config.cmosFile = path_;
    // The lambda reads utc_ at each call, so a test sets the length of a power-off by moving utc_
    // between two starts. The member time_ is shared by the machines a test starts.
    auto started = BatteryBackedPc::Start(time_, config, log_, [this] { return utc_; });
    if (auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
      ADD_FAILURE() << refused->message;
      return nullptr;
    }
    return std::move(std::get<std::unique_ptr<BatteryBackedPc>>(started));
  }

  VirtualTimeSource time_;
  std::chrono::sys_time<std::chrono::nanoseconds> utc_ =
      std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + 18h;
};

TEST_F(BatteryBackedPcTest, ThePowerOffRolloverOfTheClassicAt) {
  // Ten seconds before midnight plus 60 seconds off gives 00:00:50 on the next day. The year goes
  // from 99 to 00, but the century byte stays 19, so the date reads as 1900; DOS cannot hold that
  // and shows 1980-01-04.
  Start("start=1999-12-31T23:59:50").reset();  // closed: the file keeps the RTC
  utc_ += 60s;
  auto machine = Start("");
  EXPECT_EQ(machine->pc().cmos(rtc::kCentury), 0x19);
  EXPECT_EQ(machine->pc().cmos(rtc::kYear), 0x00);
  EXPECT_EQ(machine->pc().cmos(rtc::kMinutes), 0x00);
  EXPECT_EQ(machine->pc().cmos(rtc::kSeconds), 0x50);
  EXPECT_EQ(machine->pc().dosDate(), std::chrono::year{1980} / 1 / 4);
}

TEST_F(BatteryBackedPcTest, TheProfileIsPartOfTheFile) {
  Start("profile=y2k-ready,start=1999-12-31T23:59:50").reset();
  utc_ += 60s;
  // The second start names no profile, so these traits can only have come from the file; with them
  // the century is carried to 20.
  auto machine = Start("");
  EXPECT_EQ(machine->pc().traits(), FindMachineProfile("y2k-ready")->traits);
  EXPECT_EQ(machine->pc().cmos(rtc::kCentury), 0x20);
}

// The start writes nothing (a save waits for the disk): the owner's first
// SaveIfChanged, or the machine's end, keeps what the power-on did.
TEST_F(BatteryBackedPcTest, ThePowerOnIsSavedByTheFirstSaveOrAtTheEnd) {
  const struct {
    const char* name;
    bool saveFirst;
  } cases[] = {{.name = "first save", .saveFirst = true}, {.name = "end", .saveFirst = false}};
  for (const auto& c : cases) {
    // The machine of the round before has left its file behind; each round must start as a machine
    // without one.
    fs::remove(path_);
    auto machine = Start("start=1999-12-31T23:59:50");
    EXPECT_FALSE(fs::exists(path_)) << c.name;
    EXPECT_TRUE(machine->changed()) << c.name;
    if (c.saveFirst) {
      machine->SaveIfChanged();
      EXPECT_FALSE(machine->changed()) << c.name;
    } else {
      machine.reset();
    }
    std::ifstream in{path_, std::ios::binary};
    const std::string bytes{std::istreambuf_iterator<char>{in}, {}};
    const auto record = DecodeCmosRecord(bytes);
    ASSERT_TRUE(std::holds_alternative<CmosRecord>(record)) << c.name;
    EXPECT_EQ(std::get<CmosRecord>(record).state.rtc.ram[rtc::kYear], 0x99) << c.name;
  }
}

TEST_F(BatteryBackedPcTest, EveryPortWriteIsSavedWhenDue) {
  auto machine = Start("start=2005-05-05T05:05:05");
  int due = 0;
  machine->setSaveDue([&due] { ++due; });
  // The index port selects the byte once, and both data writes go to it, so the later value, 5Ah,
  // is the one the file must hold.
  machine->pc().out(kRtcIndexPort, rtc::kFirstRamByte);
  machine->pc().out(kRtcDataPort, 0xA5);
  machine->pc().out(kRtcDataPort, 0x5A);
  EXPECT_EQ(due, 1);  // one save for the burst
  machine->SaveIfChanged();
  EXPECT_FALSE(machine->changed());

  std::ifstream in{path_, std::ios::binary};
  const std::string bytes{std::istreambuf_iterator<char>{in}, {}};
  const auto record = DecodeCmosRecord(bytes);
  ASSERT_TRUE(std::holds_alternative<CmosRecord>(record));
  EXPECT_EQ(std::get<CmosRecord>(record).state.rtc.ram[rtc::kFirstRamByte], 0x5A);
}

TEST_F(BatteryBackedPcTest, AFileFromTheFutureDoesNotMoveTheRtcBack) {
  Start("start=2001-01-01T10:00:00").reset();
  // The file's savedAt is now an hour ahead of the host. The time off counts as none, so the clock
  // still reads 10:00 and not 09:00.
  utc_ -= 3600s;  // the host clock was set back an hour
  auto machine = Start("");
  EXPECT_EQ(machine->pc().cmos(rtc::kHours), 0x10);
  EXPECT_EQ(machine->pc().cmos(rtc::kMinutes), 0x00);
  const std::string report = TakeLog();
  EXPECT_NE(report.find("later than the host's time"), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

TEST_F(BatteryBackedPcTest, NoFileIsAMachineThatForgets) {
  MachineConfig config;
  auto started = BatteryBackedPc::Start(time_, config, log_);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<BatteryBackedPc>>(started));
  // With no cmosFile in the settings, nothing may appear in the test's folder, not even a
  // temporary file.
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace kronvel
