// SPDX-License-Identifier: MIT
// kronvel-dos as a user runs it: the program's output and exit code, the
// machine's settings from KRONVEL_MACHINE and the options, the CMOS file kept,
// and every way it refuses in one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kronvel {
namespace {

namespace fs = std::filesystem;

struct DosRun {
  // Stays -1 when the command did not end by exiting, a value no real exit status (0 to 255) can
  // equal.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Gives each test a new folder for its state, its .COM files and the captured output, so a CMOS
// file kept by one test cannot change another's clock.
class KronvelDos : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, not a pointer to a literal: mkdtemp replaces the X's in place with the
    // name it made.
    char pattern[] = "/tmp/kronvel-dos-test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Program(std::string_view name) const {
    return std::string(KRONVEL_DOS_TEST_PROGRAMS) + "/" + std::string(name) + ".com";
  }
  std::string Write(std::string_view name, const std::vector<uint8_t>& bytes) const {
    const std::string path = (folder_ / name).string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the path is handed to a run.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The program with its own state folder, and the machine settings given.
  DosRun Dos(const std::vector<std::string>& arguments, std::string_view machine = "") const {
    // env -i drops the caller's environment, so a KRONVEL_MACHINE set in the developer's shell
    // cannot reach the program. The state folder is the test's own, which lets two calls of Dos in
    // one test share a CMOS file.
    std::string command = "env -i PATH=/usr/bin:/bin XDG_STATE_HOME='" + folder_.string() + "'";
    if (!machine.empty()) command += " KRONVEL_MACHINE='" + std::string(machine) + "'";
    command += " '" + std::string(KRONVEL_DOS_BINARY) + "'";
    // Arguments are wrapped in single quotes for the shell, so spaces pass through, but an
    // argument must not hold a single quote itself.
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    // Both files are overwritten by the next call, so their text is copied into the result before
    // returning.
    const fs::path out = folder_ / "out", err = folder_ / "err";
    command += " > '" + out.string() + "' 2> '" + err.string() + "'";
    // std::system gives a wait status, not an exit code: exit code 3 comes back as 0x300 on Linux,
    // hence the macros below.
    const int status = std::system(command.c_str());
    const auto read = [](const fs::path& path) {
      std::ifstream file(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    return {.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            .out = read(out),
            .err = read(err)};
  }

  fs::path folder_;
};

TEST_F(KronvelDos, PrintsTheProgramsOutputAndExitsWithItsCode) {
  const DosRun run = Dos({"--profile", "at", "--start", "1999-12-31T23:59:50", "--cmos", "none",
                          Program("psp_tail"), "one", "two"});
  EXPECT_EQ(run.out, " one two");
  // psp_tail exits with the DOS version packed in a byte, which tells the profiles apart: 50h for
  // at, 32h for early-at.
  EXPECT_EQ(run.exitCode, 0x50);
  EXPECT_EQ(run.err, "");
}

TEST_F(KronvelDos, TakesTheMachineFromTheSettingsAndTheOptionsOverThem) {
  const DosRun fromSettings =
      Dos({Program("psp_tail")}, "profile=early-at,start=1999-12-31T23:59:50,cmos=none");
  EXPECT_EQ(fromSettings.exitCode, 0x32);
  // The environment still says early-at, so 50h can come only from the option.
  const DosRun overridden = Dos({"--profile", "at", Program("psp_tail")},
                                "profile=early-at,start=1999-12-31T23:59:50,cmos=none");
  EXPECT_EQ(overridden.exitCode, 0x50);
}

// A program that sets century 20 through the ports leaves it in the CMOS
// file, as kronvel2 would keep it; the next run reads it there.
TEST_F(KronvelDos, KeepsTheCmosInTheStateFolder) {
  // MOV AL,32h; OUT 70h,AL; MOV AL,20h; OUT 71h,AL; MOV AH,4Ch; INT 21h
  const std::string set =
      Write("SET.COM", {0xB0, 0x32, 0xE6, 0x70, 0xB0, 0x20, 0xE6, 0x71, 0xB4, 0x4C, 0xCD, 0x21});
  // MOV AL,32h; OUT 70h,AL; IN AL,71h; MOV AH,4Ch; INT 21h
  const std::string get =
      Write("GET.COM", {0xB0, 0x32, 0xE6, 0x70, 0xE4, 0x71, 0xB4, 0x4C, 0xCD, 0x21});
  // AL still holds the 20h it sent to port 71h when AH=4Ch ends the program, so the century byte
  // is also the exit code.
  EXPECT_EQ(Dos({"--start", "1999-12-31T23:59:50", set}).exitCode, 0x20);
  EXPECT_TRUE(fs::is_regular_file(folder_ / "kronvel" / "cmos"));
  // No --start here: a start date would give the clock a century of its own, and the test is after
  // the one in the file.
  EXPECT_EQ(Dos({get}).exitCode, 0x20);
  // The control: without the file, a 1999 start gives century 19h, so the 20h above did come from
  // the file.
  EXPECT_EQ(Dos({"--cmos", "none", "--start", "1999-12-31T23:59:50", get}).exitCode, 0x19);
}

TEST_F(KronvelDos, EndsAProgramOutsideTheSetOrItsBudgetInOneLine) {
  const std::string disk = Write("DISK.COM", {0xB4, 0x02, 0xCD, 0x13});
  const DosRun unsupported = Dos({"--cmos", "none", disk});
  EXPECT_EQ(unsupported.exitCode, 3);
  EXPECT_EQ(unsupported.err, "kronvel-dos: unsupported call: INT 13h function AH=02h\n");
  // JMP $, a jump back over its own two bytes. Each round is one instruction, so the budget is met
  // at exactly 5000.
  const std::string loop = Write("LOOP.COM", {0xEB, 0xFE});
  const DosRun budget = Dos({"--cmos", "none", "--max-instructions", "5000", loop});
  EXPECT_EQ(budget.exitCode, 4);
  EXPECT_EQ(budget.err,
            "kronvel-dos: the program ran 5000 instructions without ending, the most it may\n");
}

TEST_F(KronvelDos, TracesTheClockAccessesOnStandardError) {
  const DosRun run =
      Dos({"--cmos", "none", "--start", "1999-12-31T23:59:50", "--trace", Program("clock_read")});
  EXPECT_EQ(run.exitCode, 0);
  // The trace is looked for in err, not out, so the program's own output stays apart from it.
  EXPECT_NE(run.err.find("machine time"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("INT 21h AH=2Ah"), std::string::npos) << run.err;
}

TEST_F(KronvelDos, RefusesWhatItCannotRunInOneLineWithExitCode2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string_view machine;
    std::string message;  // owns its text: one case's is built from the folder's path
  };
  // Never written, so opening it has to fail. The path differs from run to run, which is why the
  // expected message is built from it.
  const std::string missing = (folder_ / "NONE.COM").string();
  // X.COM is never created either. The cases that name it expect a complaint about an option or
  // the machine, so those are checked before the program is opened.
  const Case cases[] = {
      {.arguments = {}, .machine = "", .message = "kronvel-dos: no program given (see --help)\n"},
      {.arguments = {"--bogus", "X.COM"},
       .machine = "",
       .message = "kronvel-dos: unknown option \"--bogus\" (see --help)\n"},
      {.arguments = {"--max-instructions", "lots", "X.COM"},
       .machine = "",
       .message = "kronvel-dos: --max-instructions takes a whole number above 0, not \"lots\"\n"},
      {.arguments = {"--start", "1999-02-30T00:00:00", "X.COM"},
       .machine = "",
       .message = "kronvel-dos: --start takes a date and time YYYY-MM-DDTHH:MM:SS that exists, "
                  "not \"1999-02-30T00:00:00\"\n"},
      {.arguments = {"X.COM"},
       .machine = "machine=host",
       .message =
           "kronvel-dos: runs on the emulated PC only (KRONVEL_MACHINE says machine=host)\n"},
      {.arguments = {"--cmos", "none", missing},
       .machine = "",
       .message = "kronvel-dos: cannot open \"" + missing + "\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const DosRun run = Dos(c.arguments, c.machine);
    EXPECT_EQ(run.exitCode, 2);
    // Comparing the whole text, newline included, is what holds each refusal to one line.
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  // Kept out of the table because its message goes on to list the profiles. Comparing just the
  // start lets profiles be added later, as long as at stays first.
  const DosRun profile = Dos({"--profile", "pdp-11", "X.COM"});
  EXPECT_EQ(profile.exitCode, 2);
  EXPECT_TRUE(profile.err.starts_with("kronvel-dos: no machine profile \"pdp-11\"; there are at, "))
      << profile.err;
}

}  // namespace
}  // namespace kronvel
