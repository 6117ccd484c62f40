// SPDX-License-Identifier: MIT
// The CMOS file on disk: kept whole by atomic replacement, held by one program,
// bad files moved aside and never overwritten, failed writes reported once,
// and the program's machine powering on from it.
#include "emulated/cmos/cmos_file.h"
#include "emulated/cmos/helper_file_name.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "emulated/battery_backed_pc.h"
#include "emulated/machine_profiles.h"
#include "pc/rtc_registers.h"

namespace kronvel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Root passes every permission check through its file capabilities; with them
// out of this thread's effective set it is held to a folder's mode bits like
// any user, and gets them back at the end of the scope.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &=
        ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER);
    active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutFileOverride() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }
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
    std::string pattern = (fs::temp_directory_path() / "kronvel-cmos-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = (folder_ / "cmos").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
  }

  std::unique_ptr<CmosFile> Open() {
    auto opened = CmosFile::Open(path_, log_);
    if (auto* refused = std::get_if<CmosFile::Refused>(&opened)) {
      ADD_FAILURE() << refused->message;
      return nullptr;
    }
    return std::move(std::get<std::unique_ptr<CmosFile>>(opened));
  }

  void WriteFile(const std::string& bytes) { std::ofstream{path_, std::ios::binary} << bytes; }
  std::string ReadFile(const std::string& path) {
    std::ifstream in{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, {}};
  }
  std::string TakeLog() {
    std::string text = log_.str();
    log_.str({});
    return text;
  }

  fs::path folder_;
  std::string path_;
  std::ostringstream log_;
};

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
  EXPECT_EQ(TakeLog(), "");
}

// A program killed at any instant of a save, most of all while the file is
// being replaced, leaves the old record or the new, never a broken file.
TEST_F(CmosFileTest, KilledWhileReplacingLeavesAWholeFile) {
  {
    auto file = Open();
    ASSERT_TRUE(file->Save(Record(0)));
  }
  for (int round = 0; round < 25; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ostringstream quiet;
      auto opened = CmosFile::Open(path_, quiet);
      if (!std::holds_alternative<std::unique_ptr<CmosFile>>(opened)) ::_exit(3);
      auto& file = *std::get<std::unique_ptr<CmosFile>>(opened);
      for (uint8_t n = 0;; ++n) file.Save(Record(n % 60));
    }
    std::this_thread::sleep_for(std::chrono::microseconds{300 + round * 397 % 5000});
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
    const auto record = DecodeCmosRecord(ReadFile(path_));
    EXPECT_TRUE(std::holds_alternative<CmosRecord>(record)) << "round " << round;
  }
}

TEST_F(CmosFileTest, MakesTheFolder) {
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

  first.reset();  // the first program ends: the file is free
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<CmosFile>>(CmosFile::Open(path_, log_)));
}

struct BadFileCase {
  const char* name;
  std::string bytes;
  const char* says;  // in the report
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class BadCmosFile : public CmosFileTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadCmosFile, IsMovedAsideNeverOverwritten) {
  WriteFile(GetParam().bytes);
  WriteFile(GetParam().bytes);
  auto file = Open();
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
  EXPECT_EQ(file->Load(), std::nullopt);
  EXPECT_NE(TakeLog().find(path_ + ".bad.1"), std::string::npos);
  EXPECT_EQ(ReadFile(path_ + ".bad"), GetParam().bytes);
  EXPECT_EQ(ReadFile(path_ + ".bad.1"), GetParam().bytes + "!");
}

std::string Good() {
  return EncodeCmosRecord(Record(7));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadCmosFile,
    ::testing::Values(BadFileCase{"Empty", "", "truncated"},
                      BadFileCase{"Truncated", Good().substr(0, 60), "truncated"},
                      BadFileCase{"OtherFormat", "[cmos]\nyear=99\n", "not a CMOS file"},
                      BadFileCase{"LaterVersion",
                                  [] {
                                    std::string b = Good();
                                    b[8] = 9;
                                    return b;
                                  }(),
                                  "later version"},
                      BadFileCase{"Checksum",
                                  [] {
                                    std::string b = Good();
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
  auto file = Open();
  EXPECT_FALSE(file->Save(Record(1)));
  EXPECT_FALSE(file->Save(Record(2)));
  const std::string report = TakeLog();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_NE(report.find("in memory"), std::string::npos) << report;
}

TEST_F(CmosFileTest, AReadOnlyFolderIsReadButNotWritten) {
  WithoutFileOverride asAnyUser;
  if (::geteuid() == 0 && !asAnyUser.active()) {
    GTEST_SKIP() << "root writes to read-only folders, and cannot give that up here";
  }
  {
    auto file = Open();
    ASSERT_TRUE(file->Save(Record(4)));
  }
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  auto file = Open();
  EXPECT_EQ(file->Load(), Record(4));
  EXPECT_FALSE(file->Save(Record(5)));
  EXPECT_NE(TakeLog().find("in memory"), std::string::npos);
  EXPECT_EQ(file->Load(), Record(4));
}

// What a folder holds, by name and kind, to show that nothing in it changed.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator{folder}) {
    names.push_back(entry.path().filename().string() + (entry.is_symlink() ? "@" : "") +
                    std::to_string(static_cast<int>(entry.symlink_status().type())));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Something at the file's name that is not a regular file, made in the test's
// folder: a device node only as root (a null device of the test's own).
struct NotAFileCase {
  const char* name;
  std::function<bool(const std::string& path, const fs::path& folder)> make;
  const char* says;
};

void PrintTo(const NotAFileCase& c, std::ostream* os) {
  *os << c.name;
}

class NotARegularCmosFile : public CmosFileTest,
                            public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotARegularCmosFile, IsRefusedAtStartWithNothingMadeOrOpened) {
  if (!GetParam().make(path_, folder_)) GTEST_SKIP() << "cannot make one here";
  std::ofstream{(folder_ / "target").string()} << "someone else's";
  const std::vector<std::string> before = Listing(folder_);
  auto opened = CmosFile::Open(path_, log_);
  ASSERT_TRUE(std::holds_alternative<CmosFile::Refused>(opened));
  const std::string& message = std::get<CmosFile::Refused>(opened).message;
  EXPECT_NE(message.find(path_), std::string::npos) << message;
  EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  EXPECT_NE(message.find("cmos="), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_EQ(Listing(folder_), before);  // no lock, no copy, no temporary
  EXPECT_EQ(ReadFile((folder_ / "target").string()), "someone else's");
  EXPECT_EQ(TakeLog(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotARegularCmosFile,
    ::testing::Values(NotAFileCase{"Fifo",
                                   [](const std::string& path, const fs::path&) {
                                     return ::mkfifo(path.c_str(), 0600) == 0;
                                   },
                                   "a FIFO"},
                      NotAFileCase{"CharacterDevice",
                                   [](const std::string& path, const fs::path&) {
                                     return ::mknod(path.c_str(), S_IFCHR | 0600,
                                                    ::makedev(1, 3)) == 0;
                                   },
                                   "a character device"},
                      NotAFileCase{"Folder",
                                   [](const std::string& path, const fs::path&) {
                                     return fs::create_directory(path);
                                   },
                                   "a folder"},
                      NotAFileCase{"LinkToAFile",
                                   [](const std::string& path, const fs::path& folder) {
                                     return ::symlink((folder / "target").c_str(), path.c_str()) ==
                                            0;
                                   },
                                   "a symbolic link"},
                      NotAFileCase{"DanglingLink",
                                   [](const std::string& path, const fs::path& folder) {
                                     return ::symlink((folder / "nowhere").c_str(), path.c_str()) ==
                                            0;
                                   },
                                   "a symbolic link"}),
    [](const auto& info) { return std::string{info.param.name}; });

// Put there after the start: the load neither blocks on it nor reads it, and
// no save replaces it.
TEST_F(CmosFileTest, AFifoPutThereAfterTheStartIsNeitherReadNorReplaced) {
  auto file = Open();
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  EXPECT_EQ(file->Load(), std::nullopt);  // with no writer, a blocking open would never return
  const std::string report = TakeLog();
  EXPECT_NE(report.find("no longer a regular file"), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_FALSE(file->Save(Record(1)));
  EXPECT_TRUE(fs::is_fifo(path_));
}

// A save only ever writes a file it made itself, of a name no one chose.
TEST_F(CmosFileTest, ASaveNeverWritesThroughALinkNorLeavesATemporaryFile) {
  const std::string target = (folder_ / "target").string();
  std::ofstream{target} << "someone else's";
  ASSERT_EQ(::symlink(target.c_str(), (path_ + ".tmp").c_str()), 0);  // planted or left over
  auto file = Open();
  ASSERT_TRUE(file->Save(Record(1)));
  ASSERT_TRUE(file->Save(Record(2)));
  EXPECT_EQ(ReadFile(target), "someone else's");
  EXPECT_FALSE(fs::is_symlink(path_));
  EXPECT_EQ(file->Load(), Record(2));
  EXPECT_TRUE(fs::is_symlink(path_ + ".tmp"));  // not the program's: left alone
  for (const auto& entry : fs::directory_iterator{folder_}) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("cmos.tmp."))
        << entry.path() << " left behind";
  }
  EXPECT_EQ(TakeLog(), "");
}

TEST_F(CmosFileTest, TemporaryFilesOfSavesCutShortGoAtTheNextStart) {
  const std::string left = path_ + ".tmp.Ab3dE9";
  std::ofstream{left} << "half a record";
  const std::string other = (folder_ / "cmos.tmp.notours").string();
  std::ofstream{other} << "x";
  auto file = Open();
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(other));
}

class LongCmosFileName : public CmosFileTest, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    CmosFileTest::SetUp();
    path_ = (folder_ / std::string(GetParam(), 'c')).string();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator{folder_}) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
  }
};

// Any name the file system takes: its lock, temporaries and copy moved aside
// have short names of their own beside it when the usual ones would be too long.
TEST_P(LongCmosFileName, IsLockedSavedLoadedAndMovedAside) {
  const std::string name = fs::path{path_}.filename().string();
  const std::string pattern = HelperFilePath(path_, ".tmp.XXXXXX");
  const std::string left = pattern.substr(0, pattern.size() - 6) + "Ab3dE9";
  std::ofstream{left} << "half a record";  // a save cut short
  ASSERT_TRUE(fs::exists(left));
  {
    auto file = Open();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(fs::exists(left)) << "removed at the start";
    EXPECT_TRUE(std::holds_alternative<CmosFile::Refused>(CmosFile::Open(path_, log_))) << "locked";
    ASSERT_TRUE(file->Save(Record(7)));
    EXPECT_EQ(file->Load(), Record(7));
    EXPECT_EQ(Entries(), (std::vector<std::string>{
                             name, fs::path{HelperFilePath(path_, ".lock")}.filename().string()}));
  }
  WriteFile("not a record");
  auto file = Open();
  EXPECT_EQ(file->Load(), std::nullopt);
  EXPECT_TRUE(fs::exists(HelperFilePath(path_, ".bad"))) << TakeLog();
  EXPECT_TRUE(file->Save(Record(8)));
  EXPECT_EQ(Entries().size(), 3u) << "the file, the copy moved aside, the same lock as before";
  for (const std::string& entry : Entries()) EXPECT_LE(entry.size(), 255u) << entry;
}

// The usual name where it fits; otherwise one within the limit, cut where a
// character begins, told apart from its neighbours' by the hash.
TEST(HelperFileName, IsTheUsualOneOrAShortOneOfItsOwn) {
  EXPECT_EQ(HelperFileName("cmos", "", ".lock", 255), "cmos.lock");
  EXPECT_EQ(HelperFileName("report.html", ".", ".tmp", 255), ".report.html.tmp");
  std::string accented;
  for (int i = 0; i < 127; ++i) accented += "\xc3\xa9";  // 254 bytes of U+00E9
  const std::string shortened = HelperFileName(accented, "", ".tmp.XXXXXX", 255);
  EXPECT_LE(shortened.size(), 255u);
  EXPECT_TRUE(shortened.ends_with(".tmp.XXXXXX"));
  const std::string kept = shortened.substr(0, shortened.find('~'));
  EXPECT_EQ(kept.size() % 2, 0u) << "cut between two characters";
  EXPECT_TRUE(accented.starts_with(kept));
  EXPECT_NE(shortened, HelperFileName(accented + "x", "", ".tmp.XXXXXX", 255));
}

INSTANTIATE_TEST_SUITE_P(CmosFile, LongCmosFileName, ::testing::Values(245, 250, 251, 255));

// The temporary file is made and written; the rename over the file fails (a
// folder stands at its name): nothing is left behind, and it is told once.
TEST_F(CmosFileTest, ASaveFailingAtTheRenameLeavesNoTemporaryFile) {
  auto file = Open();
  fs::create_directories(fs::path{path_} / "in the way");
  EXPECT_FALSE(file->Save(Record(1)));
  const std::string report = TakeLog();
  EXPECT_NE(report.find("cannot replace " + path_), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  for (const auto& entry : fs::directory_iterator{folder_}) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("cmos.tmp"))
        << entry.path() << " left behind";
  }
}

int BcdYear(EmulatedPc& pc) {
  const auto value = [&pc](uint8_t index) {
    const uint8_t b = pc.cmos(index);
    return (b >> 4) * 10 + (b & 0x0F);
  };
  return value(rtc::kCentury) * 100 + value(rtc::kYear);
}

// The program's machine on a file, on virtual time and a host clock of the test's.
class BatteryBackedPcTest : public CmosFileTest {
 protected:
  std::unique_ptr<BatteryBackedPc> Start(const std::string& settings) {
    auto parsed = ParseMachineConfig(settings);
    MachineConfig config = std::get<MachineConfig>(parsed);
    config.cmosFile = path_;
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
  utc_ -= 3600s;  // the host clock was set back an hour
  auto machine = Start("");
  EXPECT_EQ(machine->pc().cmos(rtc::kHours), 0x10);
  EXPECT_EQ(machine->pc().cmos(rtc::kMinutes), 0x00);
  const std::string report = TakeLog();
  EXPECT_NE(report.find("later than the host's time"), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

// Every name a copy could take is taken: the file stays as it is, and neither
// the start's save nor the end's replaces it.
TEST_F(BatteryBackedPcTest, ABadFileThatCannotBeMovedAsideStaysAndTheMachineRunsInMemory) {
  WriteFile("not a record");
  std::ofstream{path_ + ".bad"} << "first";
  for (int n = 1; n < 1000; ++n) std::ofstream{path_ + ".bad." + std::to_string(n)} << n;
  auto machine = Start("start=2005-05-05T05:05:05");
  const std::string report = TakeLog();
  EXPECT_NE(report.find("cannot be moved aside"), std::string::npos) << report;
  EXPECT_NE(report.find("in memory"), std::string::npos) << report;
  machine->SaveIfChanged();
  machine->pc().out(kRtcIndexPort, rtc::kFirstRamByte);
  machine->pc().out(kRtcDataPort, 0xA5);
  machine.reset();
  EXPECT_EQ(ReadFile(path_), "not a record");
  EXPECT_EQ(ReadFile(path_ + ".bad"), "first");
  EXPECT_FALSE(fs::exists(path_ + ".bad.1000"));
}

// The host's clock set while the machine runs is not time off: the end's
// save records the host's new time (though the CMOS did not change), and one
// line tells of it. A second start a minute later finds the RTC a minute on.
TEST_F(BatteryBackedPcTest, AHostClockSetWhileRunningIsToldAndNotCountedAsTimeOff) {
  for (const auto step : {-3600s, 3600s}) {
    SCOPED_TRACE(step.count());
    fs::remove(path_);
    auto machine = Start("start=2001-01-01T10:00:00");
    machine->SaveIfChanged();
    EXPECT_EQ(TakeLog(), "");
    time_.advance(10s);
    utc_ += 10s + step;
    machine.reset();
    const std::string report = TakeLog();
    EXPECT_NE(report.find("host's clock moved by " + std::string{step > 0s ? "+" : ""} +
                          std::to_string(step.count()) + " s"),
              std::string::npos)
        << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;

    time_.advance(60s);
    utc_ += 60s;
    machine = Start("");
    EXPECT_EQ(machine->pc().cmos(rtc::kHours), 0x10);
    EXPECT_EQ(machine->pc().cmos(rtc::kMinutes), 0x01);
    EXPECT_EQ(machine->pc().cmos(rtc::kSeconds), 0x10);
    machine.reset();
    EXPECT_EQ(TakeLog(), "");
  }
}

// Saved-at is bounded when read (a record before 1970 is bad and moved aside);
// the difference to the host's time is worked out without overflow, up to the
// largest. A machine off for longer than any battery lasts gets a new one: its
// RTC starts at the host's time, the machine it was stays.
TEST_F(BatteryBackedPcTest, AFileSavedLongerAgoThanABatteryLastsStartsWithANewBattery) {
  using std::chrono::sys_time;
  const struct {
    const char* name;
    sys_time<std::chrono::nanoseconds> host;
  } cases[] = {
      {.name = "201 years",
       .host = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + std::chrono::years{201}},
      {.name = "the latest host time",
       .host = sys_time<std::chrono::nanoseconds>{std::chrono::nanoseconds::max()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    Start("profile=y2k-ready,start=1999-12-31T23:59:50").reset();
    utc_ = c.host;
    const auto before = std::chrono::floor<std::chrono::days>(HostLocalNow());
    auto machine = Start("");
    const auto after = std::chrono::floor<std::chrono::days>(HostLocalNow());
    const std::string report = TakeLog();
    EXPECT_NE(report.find("more than 200 years"), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_EQ(machine->pc().traits(), FindMachineProfile("y2k-ready")->traits);
    const int year = BcdYear(machine->pc());
    const auto yearOf = [](auto day) {
      return static_cast<int>(std::chrono::year_month_day{day}.year());
    };
    EXPECT_TRUE(year == yearOf(before) || year == yearOf(after)) << year;
    machine.reset();
    utc_ = std::chrono::sys_days{std::chrono::year{2026} / 12 / 23} + 18h;
    TakeLog();
  }

  // The earliest host time: the difference does not fit, and is held to the least.
  Start("start=1999-12-31T23:59:50").reset();
  utc_ = sys_time<std::chrono::nanoseconds>{std::chrono::nanoseconds::min()};
  auto machine = Start("");
  EXPECT_EQ(machine->pc().cmos(rtc::kSeconds), 0x50);
  EXPECT_NE(TakeLog().find("later than the host's time"), std::string::npos);
}

TEST_F(BatteryBackedPcTest, NoFileIsAMachineThatForgets) {
  MachineConfig config;
  auto started = BatteryBackedPc::Start(time_, config, log_);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<BatteryBackedPc>>(started));
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace kronvel
