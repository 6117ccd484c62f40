// SPDX-License-Identifier: MIT
// The report's verdicts on the classic AT and on the machine on which every
// clock is right, run in-process as the program runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emulated/machine_traits.h"
#include "report/runs/report_machines.h"
#include "report/runs/report_run.h"
#include "report/runs/rollover_runs.h"
#include "report/verdicts/profile_verdict.h"

namespace kronvel::report {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs a profile on first request and keeps the result for the life of the process, so the tests
// below share one run for each name. The reference may be held while other profiles are added,
// because std::map does not move its elements on insertion. It is const because a change made by
// one test would be seen by the next. The key is the name alone, so only unaltered machines belong
// here; MidnightRows, which alters its machine, does not come this way.
const ProfileReport& ReportOf(const std::string& profile) {
  // Each profile once for the whole suite: a run is the same every time.
  static std::map<std::string, ProfileReport> runs;
  // The lookup comes before the insertion because the arguments of emplace are evaluated even when
  // the key is already there: without it RunProfile would run the whole profile again on each call
  // and the result would be thrown away.
  auto it = runs.find(profile);
  // The profile must be a name that FindReportMachine finds, since its result is dereferenced
  // without a check. emplace returns an iterator and a flag; the iterator is kept so that the
  // return below serves the found and the new entry alike.
  if (it == runs.end()) it = runs.emplace(profile, RunProfile(*FindReportMachine(profile))).first;
  return it->second;
}

// Finds the one row that a case speaks of, by kind, test text and both switches together. The test
// text alone is not enough: "1999->2000" is run with several settings of the switches, and their
// verdicts differ. The default for a switch is "the row has none", not "any value", so a power-on
// row that carries switches is found only when both are given as they stand in the row.
const ReportRow* FindRow(const ProfileReport& report, TestKind kind, const std::string& test,
                         std::optional<bool> changeDos = {}, std::optional<bool> y2k = {}) {
  // Takes the first match in the order of the rows. The iterator points into the report's own
  // rows, so the report must outlive the pointer that is returned; the reports kept by ReportOf
  // do.
  const auto it = std::ranges::find_if(report.rows, [&](const ReportRow& row) {
    // Optionals compare by state first: empty equals empty, and empty does not equal false. A case
    // with std::nullopt therefore never picks up a row whose switch is present and off.
    return row.kind == kind && row.test == test && row.changeDosDate == changeDos &&
           row.year2000Correction == y2k;
  });
  // Null means that no row has these keys. The caller has to test for it before it reads the row.
  return it == report.rows.end() ? nullptr : &*it;
}

// One expectation about one check in one row. The profile chooses the run; kind, test and the two
// switches choose the row, check chooses the result in it, and the last three fields say what that
// result must be. The table sets the fields by designated initialisers, which C++ accepts only in
// the order of declaration, so a field moved here must be moved in each case too.
struct VerdictCase {
  // Becomes the last part of the GoogleTest name, by way of the lambda at the end of the table. It
  // must therefore be unique in the suite and made of letters and digits, without spaces or
  // dashes.
  const char* name;
  // The name by which ReportOf finds the machine. Cases with the same profile read the same
  // finished run, so another case on a known profile costs only a lookup.
  const char* profile;
  TestKind kind;
  // Compared as a whole with the row's text, never as a prefix. Additions such as "+400 d", "via
  // DOS" or "Read Bios off" are part of it and name rows of their own.
  const char* test;
  // Given for the power-on cases, where the test is run with the switch on and off, and
  // std::nullopt for the other kinds in the table. It can turn the expected date round: with true
  // the DOS row of "1999->2000" shows 2000-01-01, with false it shows 1999-06-15, and both pass.
  std::optional<bool> changeDosDate;
  // Follows the same rule as changeDosDate: a value for power-on cases, std::nullopt elsewhere. On
  // the profile "at" it alone decides the RTC check of "1999->2000": off shows 1900 and fails, on
  // shows 2000 and passes.
  std::optional<bool> year2000Correction;
  // The index into the row. One row holds a result for DOS, the RTC, the BIOS and Restore, so
  // several cases may share all their other keys and differ in this one.
  Check check;
  // Verdict::kNotChecked is an expected outcome as well as pass and fail: the date is then still
  // shown and a reason may still be given, as in the DOS case for 2099-12-31.
  Verdict verdict;
  // Only the start of the text shown, so that a case fixes no more of the clock than it means to.
  // "1900-01-01 00:00:1" takes the seconds 10 to 19, "1999-06-15 10:" takes any minute of that
  // hour, and "2000-03-15" leaves the time open.
  const char* shownStart;
  // A piece of the reason is enough, so a case can quote the cause and leave out the words around
  // it. It must point to a string even when there is no reason, since the test reads its first
  // character.
  const char* reasonPart;  // empty: no reason
};

// GoogleTest finds this overload by the type's namespace, so it has to stay beside VerdictCase.
// Without it a failing case would be printed as the raw bytes of the struct, mostly pointers,
// instead of by its name.
void PrintTo(const VerdictCase& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state: each case comes in through GetParam, and what the cases share is the run kept by
// ReportOf. The cases can run in any order or alone, as the first to need a profile runs it.
class ReportVerdicts : public ::testing::TestWithParam<VerdictCase> {};

// Checks one result in three parts, the verdict, the date shown and the reason, because each can
// go wrong without the others: a check may fail as expected but for another cause, or give the
// right cause beside a wrong date.
TEST_P(ReportVerdicts, AreTheTrueCalendarsWithTheReasonInWords) {
  const VerdictCase& c = GetParam();
  const ReportRow* row =
      FindRow(ReportOf(c.profile), c.kind, c.test, c.changeDosDate, c.year2000Correction);
  // Stops the case here, since the next line dereferences the row. A null row says that the keys
  // in the table match nothing in the report, not that the clock was judged wrongly, so a changed
  // test text shows up at this line.
  ASSERT_NE(row, nullptr);
  // The row is a pointer, so it is dereferenced before it is indexed; row[c.check] would step
  // through memory from the pointer instead of choosing a check.
  const CheckResult& result = (*row)[c.check];
  // The reason goes into the message because a wrong verdict is best explained by the cause that
  // the report itself gave for it.
  EXPECT_EQ(result.verdict, c.verdict) << result.reason;
  EXPECT_THAT(result.shown, StartsWith(c.shownStart));
  // An empty reasonPart needs a branch of its own: each string contains the empty string, so
  // HasSubstr would accept any reason at all, and a passing check that wrongly gave one would not
  // be noticed.
  if (*c.reasonPart) {
    EXPECT_THAT(result.reason, HasSubstr(c.reasonPart));
  } else {
    // With no reason expected the text must be empty altogether, which holds the report to giving
    // no explanation beside these passes.
    EXPECT_EQ(result.reason, "");
  }
}

// Many cases stand in pairs that differ in one thing, which shows what decides the verdict: the
// same row with Year 2000 Correction off and on, or the RTC and the BIOS of "misreport" after the
// same night. A shown year is the century byte and the year byte side by side. On "century-37h"
// the program reads 00 at 32h, so the year 00 is shown as 0000; once the correction has written 20
// there, the same year is shown as 2000, and the check still fails because the CRC was
// overwritten.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReportVerdicts,
    ::testing::Values(
        // The classic AT through the window: the century byte is RAM, so the
        // RTC and the BIOS pass into 1900 unless the program corrects it.
        VerdictCase{
            .name = "AtPowerOnRtcShows1900",
            .profile = "at",
            .kind = TestKind::kPowerOn,
            .test = "1999->2000",
            .changeDosDate = true,
            .year2000Correction = false,
            .check = Check::kRtc,
            .verdict = Verdict::kFail,
            .shownStart = "1900-01-01 00:00:1",
            .reasonPart =
                "RTC shows 1900-01-01: the century 19 is plain RAM, not carried at 99 -> 00"},
        VerdictCase{.name = "AtPowerOnBiosShows1900",
                    .profile = "at",
                    .kind = TestKind::kPowerOn,
                    .test = "1999->2000",
                    .changeDosDate = false,
                    .year2000Correction = false,
                    .check = Check::kBios,
                    .verdict = Verdict::kFail,
                    .shownStart = "1900-01-01",
                    .reasonPart = "INT 1Ah 04h returned it as stored"},
        VerdictCase{.name = "AtPowerOnDosPassesIntoTheCentury",
                    .profile = "at",
                    .kind = TestKind::kPowerOn,
                    .test = "1999->2000",
                    .changeDosDate = true,
                    .year2000Correction = false,
                    .check = Check::kDos,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-01-01 00:00:",
                    .reasonPart = ""},
        VerdictCase{.name = "AtPowerOnDosLeftAloneKeepsTheRealDate",
                    .profile = "at",
                    .kind = TestKind::kPowerOn,
                    .test = "1999->2000",
                    .changeDosDate = false,
                    .year2000Correction = false,
                    .check = Check::kDos,
                    .verdict = Verdict::kPass,
                    .shownStart = "1999-06-15 10:",
                    .reasonPart = ""},
        VerdictCase{.name = "AtPowerOnTheCorrectionMakesTheRtcRight",
                    .profile = "at",
                    .kind = TestKind::kPowerOn,
                    .test = "1999->2000",
                    .changeDosDate = false,
                    .year2000Correction = true,
                    .check = Check::kRtc,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-01-01 00:00:1",
                    .reasonPart = ""},
        VerdictCase{.name = "AtPowerOnLeapDayPasses",
                    .profile = "at",
                    .kind = TestKind::kPowerOn,
                    .test = "2000 Leap Year",
                    .changeDosDate = true,
                    .year2000Correction = false,
                    .check = Check::kRtc,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-02-29",
                    .reasonPart = ""},
        // Off over the midnight: the RTC comes back at 1900, and DOS refuses it.
        VerdictCase{
            .name = "AtPowerOffDosFallsBackTo1980",
            .profile = "at",
            .kind = TestKind::kPowerOff,
            .test = "1999-12-31",
            .changeDosDate = std::nullopt,
            .year2000Correction = std::nullopt,
            .check = Check::kDos,
            .verdict = Verdict::kFail,
            .shownStart = "1980-01-04",
            .reasonPart = "DOS refused the BIOS's date 1900-01-01 at boot (not a DOS date) and "
                          "started at 1980-01-04"},
        VerdictCase{.name = "AtPowerOffRtcShows1900",
                    .profile = "at",
                    .kind = TestKind::kPowerOff,
                    .test = "1999-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "1900-01-01 00:00:50",
                    .reasonPart = "and the power-on self test left it"},
        VerdictCase{.name = "AtLaterYearEndsPass",
                    .profile = "at",
                    .kind = TestKind::kPowerOff,
                    .test = "2000-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kDos,
                    .verdict = Verdict::kPass,
                    .shownStart = "2001-01-01 00:00:50",
                    .reasonPart = ""},
        VerdictCase{.name = "AtDosRefusesADayThatDoesNotExist",
                    .profile = "at",
                    .kind = TestKind::kLeapDay,
                    .test = "2001-02-29",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kDos,
                    .verdict = Verdict::kPass,
                    .shownStart = "refused, 1999-06-15",
                    .reasonPart = ""},
        VerdictCase{.name = "AtRtcKeepsTheRealDateWhenDosRefuses",
                    .profile = "at",
                    .kind = TestKind::kLeapDay,
                    .test = "2001-02-29",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kPass,
                    .shownStart = "1999-06-15",
                    .reasonPart = ""},
        // The BIOS that takes only 94-99 at power-on damages a kept date.
        VerdictCase{.name = "YearRangeRewritesAKeptDate",
                    .profile = "year-range",
                    .kind = TestKind::kRetention,
                    .test = "2000-03-15",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "2094-03-15",
                    .reasonPart = "the power-on self test changed the year 00 to 94"},
        // No DOS holds a date after 2099: shown, not judged.
        VerdictCase{.name = "DosIsNotJudgedPast2099",
                    .profile = "chip-century",
                    .kind = TestKind::kPowerOff,
                    .test = "2099-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kDos,
                    .verdict = Verdict::kNotChecked,
                    .shownStart = "2000-01-01",
                    .reasonPart = "DOS not judged: no DOS holds 2100-01-01"},
        // The chip loads its fixed 20 at 99 -> 00: 2100 shows 2000.
        VerdictCase{.name = "TheChipLoadsCentury20Again",
                    .profile = "chip-century",
                    .kind = TestKind::kPowerOff,
                    .test = "2099-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "2000-01-01",
                    .reasonPart = "the chip loaded its fixed century 20 at 99 -> 00"},
        // A repairing BIOS at 2099: the century was already 20; nothing was set.
        VerdictCase{.name = "PostRepairAt2099SaysTheByteWasNotCarried",
                    .profile = "post-repair",
                    .kind = TestKind::kPowerOff,
                    .test = "2099-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "2000-01-01",
                    .reasonPart = "the century 20 is plain RAM, not carried at 99 -> 00, and the "
                                  "power-on self test left it"},
        VerdictCase{.name = "ChipTakes2100AsLeap",
                    .profile = "chip-century",
                    .kind = TestKind::kPowerOff,
                    .test = "2100-02-28",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "2100-02-29",
                    .reasonPart = "the chip took the year 00 as leap"},
        VerdictCase{.name = "ReadyBiosRepairs2100To2000",
                    .profile = "y2k-ready",
                    .kind = TestKind::kPowerOff,
                    .test = "2100-02-28",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "2000-02-29",
                    .reasonPart = "the power-on self test changed the century 21 to 20"},
        // The BIOS that misreports returns 2000, the ports keep 1900.
        VerdictCase{.name = "MisreportBiosIsRight",
                    .profile = "misreport",
                    .kind = TestKind::kPowerOff,
                    .test = "1999-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kBios,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-01-01",
                    .reasonPart = ""},
        VerdictCase{.name = "MisreportPortsKeep1900",
                    .profile = "misreport",
                    .kind = TestKind::kPowerOff,
                    .test = "1999-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "1900-01-01",
                    .reasonPart = "the century 19 is plain RAM"},
        // The operating system repairs 1900, but not 1901.
        VerdictCase{.name = "OsRepairsExactly1900",
                    .profile = "os-repair",
                    .kind = TestKind::kPowerOff,
                    .test = "1999-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-01-01",
                    .reasonPart = ""},
        VerdictCase{.name = "OsLeaves1901",
                    .profile = "os-repair",
                    .kind = TestKind::kPowerOff,
                    .test = "1999-12-31 +400 d",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kDos,
                    .verdict = Verdict::kFail,
                    .shownStart = "1980-01-04",
                    .reasonPart = "DOS refused the BIOS's date 1901-02-03 at boot"},
        VerdictCase{.name = "OsLeavesAWrongButValidYear",
                    .profile = "os-repair",
                    .kind = TestKind::kRetention,
                    .test = "1993-06-15",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kDos,
                    .verdict = Verdict::kPass,
                    .shownStart = "1993-06-15",
                    .reasonPart = ""},
        VerdictCase{.name = "YearRangeRaises1993",
                    .profile = "year-range",
                    .kind = TestKind::kRetention,
                    .test = "1993-06-15",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "1994-06-15",
                    .reasonPart = "changed the year 93 to 94"},
        VerdictCase{.name = "Revert1900LosesADateSetRight",
                    .profile = "revert-1900",
                    .kind = TestKind::kRetention,
                    .test = "2000-01-01",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "1900-01-01",
                    .reasonPart = "the power-on self test changed the century 20 to 19"},
        // DOS before 3.3 never writes the RTC: the date set is lost at boot.
        VerdictCase{.name = "EarlyDosNeverSetsTheRtc",
                    .profile = "early-at",
                    .kind = TestKind::kRetention,
                    .test = "2000-03-15 via DOS",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kDos,
                    .verdict = Verdict::kFail,
                    .shownStart = "1999-06-15",
                    .reasonPart = "the date set through DOS (2000-03-15) never reached the RTC"},
        VerdictCase{.name = "LaterDosSetsTheRtc",
                    .profile = "at",
                    .kind = TestKind::kRetention,
                    .test = "2000-03-15 via DOS",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-03-15",
                    .reasonPart = ""},
        // The century at 37h: the program's RTC row reads 32h, a checksum.
        VerdictCase{.name = "Century37hShowsAMeaninglessCenturyAt32h",
                    .profile = "century-37h",
                    .kind = TestKind::kRetention,
                    .test = "2000-01-01",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "0000-01-01",
                    .reasonPart = "32h holds the configuration CRC, not a century"},
        // The chip's leap rule, though 32h shows no century: the true year decides.
        VerdictCase{.name = "Century37hChipTakes2100AsLeap",
                    .profile = "century-37h",
                    .kind = TestKind::kPowerOff,
                    .test = "2100-02-28",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "0000-02-29",
                    .reasonPart = "the chip took the year 00 as leap"},
        // With Read Bios off nothing calls the BIOS's repair when read.
        VerdictCase{.name = "BiosRepairWithNoBiosReaderKeeps1900",
                    .profile = "bios-repair",
                    .kind = TestKind::kPowerOn,
                    .test = "1999->2000 Read Bios off",
                    .changeDosDate = false,
                    .year2000Correction = false,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "1900-01-01",
                    .reasonPart = "the century 19 is plain RAM"},
        VerdictCase{.name = "BiosRepairWithReadBiosRepairs",
                    .profile = "bios-repair",
                    .kind = TestKind::kPowerOn,
                    .test = "1999->2000",
                    .changeDosDate = false,
                    .year2000Correction = false,
                    .check = Check::kRtc,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-01-01",
                    .reasonPart = ""},
        // Year 2000 Correction writes the CRC's byte at 32h; the next power-on says so.
        VerdictCase{
            .name = "Century37hCorrectionDamagesTheCrc",
            .profile = "century-37h",
            .kind = TestKind::kPowerOn,
            .test = "1999->2000",
            .changeDosDate = false,
            .year2000Correction = true,
            .check = Check::kRtc,
            .verdict = Verdict::kFail,
            .shownStart = "2000-01-01",
            .reasonPart = "Year 2000 Correction wrote the configuration CRC at 32h (20 over "
                          "its high byte 00), the century at 37h holding 19; the next "
                          "power-on reported error 162"},
        VerdictCase{.name = "Century37hBiosIsRight",
                    .profile = "century-37h",
                    .kind = TestKind::kRetention,
                    .test = "2000-01-01",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kBios,
                    .verdict = Verdict::kPass,
                    .shownStart = "2000-01-01",
                    .reasonPart = ""}),
    [](const auto& info) { return std::string{info.param.name}; });

// On the machine sold as ready for 2000 every check passes, but for the dates
// past its chip's and its BIOS's century, and for the midnight whose report
// another program takes before DOS: no BIOS gives it back.
TEST(ReportVerdictsTest, OnTheReadyMachineEveryCheckPassesButPast2099AndATakenMidnight) {
  // The same run that the table's y2k-ready case and the ReadyMachine verdicts use; nothing is run
  // again if one of them came first.
  const ProfileReport& report = ReportOf("y2k-ready");
  // The key of a check that must fail, with the code of its cause. The switches are left out of
  // the key because the kinds listed below, power-off and midnight, are told apart by their test
  // text.
  struct Expected {
    TestKind kind;
    const char* test;
    Check check;
    // Compared with the result's reasonCode and not with its wording, so the sentences of the
    // report can be reworded without touching this list.
    const char* code;
  };
  // The whole list of failures allowed on this machine: a row and check named here has to fail
  // with this code, and one not named may only pass or go unjudged. The two RTC failures past 2099
  // have different causes. After 2099-12-31 the chip itself goes from 20 99 to 20 00; after
  // 2100-02-28 the clock was set with century 21 and the power-on self test put 20 in its place.
  // The BIOS fails with the RTC each time, for the same code.
  const Expected fails[] = {
      {TestKind::kPowerOff, "2099-12-31", Check::kRtc, "chip-loaded-century-20"},
      {TestKind::kPowerOff, "2099-12-31", Check::kBios, "chip-loaded-century-20"},
      {TestKind::kPowerOff, "2100-02-28", Check::kRtc, "self-test-set-century"},
      {TestKind::kPowerOff, "2100-02-28", Check::kBios, "self-test-set-century"},
      {TestKind::kMidnight, "two midnights unread", Check::kDos, "dos-missed-midnight"},
      {TestKind::kMidnight, "00h taken at midnight", Check::kDos, "dos-missed-midnight"},
  };
  // Goes through the rows of the report and not through the list, so a row added to the report
  // later is held to passing without an entry here.
  for (const ReportRow& row : report.rows) {
    // One test covers the whole report, so the trace has to say which row a failure belongs to.
    // The first piece is made a std::string so that the plus signs join text.
    SCOPED_TRACE(std::string(TestKindKey(row.kind)) + " " + row.test);
    // Restore is left out: it is judged for power-on rows only, and the next test looks at it on
    // every machine.
    for (Check check : {Check::kDos, Check::kRtc, Check::kBios}) {
      const CheckResult& result = row[check];
      // A plain search is enough for a list this short. The three fields must all agree, since the
      // same test text appears once for the RTC and once for the BIOS.
      const auto fail = std::ranges::find_if(fails, [&](const Expected& e) {
        return e.kind == row.kind && e.test == row.test && e.check == check;
      });
      // The search went over a plain array, so its end is std::end and not a member call.
      if (fail != std::end(fails)) {
        // The trace names the row but not the check, so the check's title is added here.
        EXPECT_EQ(result.verdict, Verdict::kFail) << CheckTitle(check);
        // Failing is not enough: without the code, a machine that began to fail this row for some
        // other cause would still satisfy the test.
        EXPECT_EQ(result.reasonCode, fail->code) << result.reason;
      } else if (result.verdict != Verdict::kNotChecked) {
        // Results marked kNotChecked have been passed over by the condition above, as with a DOS
        // check on a date that no DOS can hold. Whatever is left was judged, and being absent from
        // the list it must have passed.
        EXPECT_EQ(result.verdict, Verdict::kPass) << result.reason;
      }
    }
  }
}

// Restore brings DOS and the RTC back to the real date and time on every
// machine whatever the test did to them, as the program's RTC row shows it:
// where the machine keeps no century at 32h, that row fails for that alone.
TEST(ReportVerdictsTest, RestorePassesOnEveryProfileWithItsCenturyAt32h) {
  // Takes the machines from the program's own list, so a new profile is held to this rule as soon
  // as it is added there.
  for (const ReportMachine& machine : AllReportMachines()) {
    // The first loop to come this way runs each profile that no earlier test asked for, which is
    // where most of this test's time goes; later tests then find the runs ready.
    const ProfileReport& report = ReportOf(machine.summary.name);
    // Worked out from the machine's traits and not from its name, so any profile that keeps its
    // century in another byte falls under the looser rule below. It is constant for the machine,
    // hence outside the loop over the rows.
    const bool centuryAt32h = CenturyByteOf(machine.traits.century) == rtc::kCentury;
    // Counts the power-on rows seen. Without the count a report with no such rows would pass,
    // because the checks on Restore would never be reached.
    int restores = 0;
    for (const ReportRow& row : report.rows) {
      // Restore belongs to the power-on tests, where the program changes the clocks and then puts
      // them back. For the other kinds the result must say that nothing was judged; a pass there
      // would claim something that was not tried.
      if (row.kind != TestKind::kPowerOn) {
        EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kNotChecked);
        continue;
      }
      // Counted before the verdict is looked at, so the total does not depend on how the rows come
      // out.
      ++restores;
      const CheckResult& restore = row[Check::kRestore];
      // With the century at 32h there is no excuse: each Restore has to pass. On the other
      // machines a pass is accepted as well, and a failure is accepted only with the reason that
      // 32h holds no century. There the real date 1999-06-15 may be read back as 0099-06-15, or as
      // 2099-06-15 when 20 was left at 32h.
      if (centuryAt32h) {
        // There is no trace in this test, so the machine and the row are put into the message by
        // hand.
        EXPECT_EQ(restore.verdict, Verdict::kPass)
            << machine.summary.name << " " << row.test << ": " << restore.reason;
      } else if (restore.verdict == Verdict::kFail) {
        // Its 32h holds what the last writer left there, the program or the BIOS.
        EXPECT_THAT(restore.reason, HasSubstr("32h holds the configuration CRC, not a century"));
      }
    }
    // The same number of power-on rows is expected of every profile, since the tests do not depend
    // on the machine. It has to be changed together with the set of power-on runs, when a test or
    // a setting of the switches is added or taken away.
    EXPECT_EQ(restores, 29) << machine.summary.name;
  }
}

// What the report should conclude about one topic, a group of rows that ask the same question,
// such as the change to 2000 with the power off. One topic can draw on many rows and still give a
// single line, because rows with the same cause are told together.
struct TopicCase {
  // The topic's fixed key, compared with TopicVerdict's key; the title meant for the reader is
  // used only in the trace.
  const char* key;
  // True only when no row of the topic failed. A topic that holds up under a condition counts as
  // false, though its line begins with "survives": on "bios-repair" the change to 2000 works only
  // while a program reads the date through the BIOS.
  bool survives;
  // The order counts as well as the words, since the vectors are compared element by element. A
  // topic that survives still has one line, "survives", so the list is not empty.
  std::vector<std::string> lines;  // VerdictLines, exactly
};

// The complete conclusions for one profile. Where VerdictCase looks at one check of one row, this
// looks at the sentences drawn from all the rows together.
struct ProfileVerdictCase {
  // Used as the test's suffix, so it follows the rules for VerdictCase's name and cannot simply
  // repeat the profile, whose dashes are not allowed there.
  const char* name;
  const char* profile;
  // Matched by position, so leaving out a topic that merely survives would shift or shorten the
  // list and fail the case. Each case here gives the same seven topics in the same order.
  std::vector<TopicCase> topics;  // in their order, every topic of the profile
};

// An overload for this type as well, because the printer is chosen by the parameter's type; it
// keeps long lists of lines out of the test's output.
void PrintTo(const ProfileVerdictCase& c, std::ostream* os) {
  *os << c.name;
}

// Without state, like ReportVerdicts. The verdicts are worked out afresh in each case from the
// shared report.
class ProfileVerdicts : public ::testing::TestWithParam<ProfileVerdictCase> {};

// The verdicts in words, worked out from the rows, a line per cause naming
// what happened and what was true: the classic AT's RTC shows 1900 after the
// change of century, on or off, and off for over a year it comes back in
// 1901; the repairing BIOS survives the change with the power on only while a
// program reads the date through the BIOS; on the machine with its century at
// 37h Year 2000 Correction damages the configuration CRC and the next
// power-on reports error 162; the ready machine gets through 2000.
TEST_P(ProfileVerdicts, SayWhatHappenedAndWhatWasTrueOneLinePerCause) {
  // Draws the topics from the finished rows, so the conclusions rest on the same results that the
  // row tests check. The vector is kept in a variable because the loop below holds references into
  // it.
  const std::vector<TopicVerdict> verdicts = VerdictsOf(ReportOf(GetParam().profile));
  // An assertion, because the loop indexes both lists with one counter; with fewer expected topics
  // than real ones it would read past the end.
  ASSERT_EQ(verdicts.size(), GetParam().topics.size());
  for (size_t i = 0; i < verdicts.size(); ++i) {
    const TopicVerdict& verdict = verdicts[i];
    const TopicCase& expected = GetParam().topics[i];
    // The title tells which topic failed; the index alone would mean counting through the table.
    SCOPED_TRACE(verdict.title);
    // Comes before the other comparisons, so that when the order of the topics has changed the
    // first message says so, ahead of the differences in wording that follow from it.
    EXPECT_EQ(verdict.key, expected.key);
    EXPECT_EQ(verdict.survives, expected.survives);
    // Ties the flag to the count of failed rows whatever the table says: the verdict cannot claim
    // that a machine survives while one of the topic's rows failed, nor the reverse.
    EXPECT_EQ(verdict.survives, verdict.failedRows == 0);
    // A topic without rows would have no failed rows either and would seem to survive untested, so
    // each topic has to rest on at least one row.
    EXPECT_GT(verdict.rows, 0);
    // Compares the full text that a reader gets, dates and causes included. A failure with several
    // dates names at most three and counts the others: "and 4 more" after three pairs stands for
    // seven.
    EXPECT_EQ(VerdictLines(verdict), expected.lines);
  }
}

// The dates follow from which byte was changed. On "at" 19 99 becomes 19 00, so 1900, and over a
// year later 1901. On "year-range" the self test then lifts the year 00 to 94: with century 19
// that gives 1994, a date DOS accepts, and with century 20 it gives 2094. On "century-37h" 32h
// reads 00, so 1999 shows as 0099, and as 2099 once the correction has left 20 there. Lines that
// hold only with Year 2000 Correction follow the plain ones and say so at their start.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileVerdicts,
    ::testing::Values(
        ProfileVerdictCase{
            .name = "ClassicAt",
            .profile = "at",
            .topics =
                {
                    {.key = "century-2000-power-on",
                     .survives = false,
                     .lines =
                         {"FAILS: RTC and BIOS lost the century (show 1900-01-01 on 2000-01-01): "
                          "nothing carried the century at 99 -> 00",
                          "Year 2000 Correction keeps RTC and BIOS right while the program runs"}},
                    {.key = "century-2000-power-off",
                     .survives = false,
                     .lines =
                         {"FAILS: at the next boot DOS shows 1980-01-04 on 2000-01-01: DOS refused "
                          "the BIOS's date at boot (no DOS date) and started at 1980-01-04",
                          "FAILS: at the next boot RTC and BIOS lost the century (show 1900-01-01 "
                          "on 2000-01-01): nothing carried the century at 99 -> 00, and the "
                          "power-on did not repair it",
                          "FAILS: left off for over a year across 2000: at the next boot DOS shows "
                          "1980-01-04 on 2001-02-03: DOS refused the BIOS's date at boot (no DOS "
                          "date) and started at 1980-01-04",
                          "FAILS: left off for over a year across 2000: at the next boot RTC and "
                          "BIOS lost the century (show 1901-02-03 on 2001-02-03): nothing carried "
                          "the century at 99 -> 00, and the power-on did not repair it"}},
                    {.key = "century-2100-power-off",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS lost the century (show "
                               "2000-01-01 on 2100-01-01): nothing carried the century at 99 -> "
                               "00, and the power-on did not repair it"}},
                    {.key = "leap-days", .survives = true, .lines = {"survives"}},
                    {.key = "no-leap-day-2100",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS show 2100-02-29 on "
                               "2100-03-01: the chip takes every year divisible by 4 as leap"}},
                    {.key = "midnights",
                     .survives = false,
                     .lines = {"FAILS: DOS fell a day behind (shows 1999-06-16 on 1999-06-17): two "
                               "midnights passed with nobody asking for the date",
                               "FAILS: DOS fell a day behind (shows 1999-06-15 on 1999-06-16): a "
                               "program took the midnight report before DOS"}},
                    {.key = "other-dates", .survives = true, .lines = {"survives"}},
                }},
        ProfileVerdictCase{
            .name = "BiosRepair",
            .profile = "bios-repair",
            .topics =
                {
                    {.key = "century-2000-power-on",
                     .survives = false,
                     .lines =
                         {"survives while a program reads the date through the BIOS (Read Bios); "
                          "with no such program the RTC shows 1900-01-01 until the next boot"}},
                    {.key = "century-2000-power-off", .survives = true, .lines = {"survives"}},
                    {.key = "century-2100-power-off",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS lost the century (show "
                               "2000-01-01 on 2100-01-01): nothing carried the century at 99 -> "
                               "00, and the power-on did not repair it"}},
                    {.key = "leap-days", .survives = true, .lines = {"survives"}},
                    {.key = "no-leap-day-2100",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS show 2000-02-29 on "
                               "2100-03-01: the power-on self test rewrote the century"}},
                    {.key = "midnights",
                     .survives = false,
                     .lines = {"FAILS: DOS fell a day behind (shows 1999-06-16 on 1999-06-17): two "
                               "midnights passed with nobody asking for the date",
                               "FAILS: DOS fell a day behind (shows 1999-06-15 on 1999-06-16): a "
                               "program took the midnight report before DOS"}},
                    {.key = "other-dates", .survives = true, .lines = {"survives"}},
                }},
        ProfileVerdictCase{
            .name = "Century37h",
            .profile = "century-37h",
            .topics =
                {
                    {.key = "century-2000-power-on",
                     .survives = false,
                     .lines = {"FAILS: RTC shows 0000-01-01 on 2000-01-01: 32h, where the program "
                               "reads the century, holds none on this machine",
                               "FAILS: BIOS lost the century (shows 1900-01-01 on 2000-01-01): "
                               "nothing carried the century at 99 -> 00",
                               "FAILS: after Restore RTC shows 0099-06-15 on 1999-06-15: 32h, "
                               "where the program reads the century, holds none on this machine",
                               "with Year 2000 Correction FAILS: RTC read the CRC byte as the "
                               "century: Year 2000 Correction wrote the configuration CRC at 32h, "
                               "the century at 37h still 19; the next power-on reported error 162",
                               "with Year 2000 Correction FAILS: BIOS lost the century (shows "
                               "1900-01-01 on 2000-01-01): nothing carried the century at 99 -> 00",
                               "with Year 2000 Correction FAILS: after Restore RTC shows "
                               "2099-06-15 on 1999-06-15: 32h, where the program reads the "
                               "century, holds none on this machine"}},
                    {.key = "century-2000-power-off",
                     .survives = false,
                     .lines =
                         {"FAILS: at the next boot DOS shows 1980-01-04 on 2000-01-01: DOS refused "
                          "the BIOS's date at boot (no DOS date) and started at 1980-01-04",
                          "FAILS: at the next boot RTC shows 0000-01-01 on 2000-01-01: 32h, where "
                          "the program reads the century, holds none on this machine",
                          "FAILS: at the next boot BIOS lost the century (shows 1900-01-01 on "
                          "2000-01-01): nothing carried the century at 99 -> 00, and the power-on "
                          "did not repair it",
                          "FAILS: left off for over a year across 2000: at the next boot DOS shows "
                          "1980-01-04 on 2001-02-03: DOS refused the BIOS's date at boot (no DOS "
                          "date) and started at 1980-01-04",
                          "FAILS: left off for over a year across 2000: at the next boot RTC shows "
                          "0001-02-03 on 2001-02-03: 32h, where the program reads the century, "
                          "holds none on this machine",
                          "FAILS: left off for over a year across 2000: at the next boot BIOS lost "
                          "the century (shows 1901-02-03 on 2001-02-03): nothing carried the "
                          "century at 99 -> 00, and the power-on did not repair it"}},
                    {.key = "century-2100-power-off",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC shows 0000-01-01 on 2100-01-01: 32h, "
                               "where the program reads the century, holds none on this machine",
                               "FAILS: at the next boot BIOS lost the century (shows 2000-01-01 on "
                               "2100-01-01): nothing carried the century at 99 -> 00, and the "
                               "power-on did not repair it"}},
                    {.key = "leap-days",
                     .survives = false,
                     .lines = {"FAILS: RTC shows 0000-02-29 on 2000-02-29, 0004-02-29 on "
                               "2004-02-29 and 0099-06-15 on 1999-06-15: 32h, where the program "
                               "reads the century, holds none on this machine",
                               "FAILS: after Restore RTC shows 0099-06-15 on 1999-06-15: 32h, "
                               "where the program reads the century, holds none on this machine",
                               "FAILS: at the next boot RTC shows 0000-02-29 on 2000-02-29 and "
                               "0004-02-29 on 2004-02-29: 32h, where the program reads the "
                               "century, holds none on this machine",
                               "with Year 2000 Correction FAILS: RTC read the CRC byte as the "
                               "century: Year 2000 Correction wrote the configuration CRC at 32h, "
                               "the century at 37h still 20; the next power-on reported error 162",
                               "with Year 2000 Correction FAILS: after Restore RTC shows "
                               "2099-06-15 on 1999-06-15: 32h, where the program reads the "
                               "century, holds none on this machine"}},
                    {.key = "no-leap-day-2100",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS show 0000-02-29 on 2100-03-01 "
                               "and 2100-02-29 on 2100-03-01: the chip takes every year divisible "
                               "by 4 as leap"}},
                    {.key = "midnights",
                     .survives = false,
                     .lines =
                         {"FAILS: DOS fell a day behind (shows 1999-06-16 on 1999-06-17): two "
                          "midnights passed with nobody asking for the date",
                          "FAILS: RTC shows 0099-06-17 on 1999-06-17 and 0099-06-16 on 1999-06-16: "
                          "32h, where the program reads the century, holds none on this machine",
                          "FAILS: DOS fell a day behind (shows 1999-06-15 on 1999-06-16): a "
                          "program took the midnight report before DOS"}},
                    // The 2 more: a power-on row and RTCPORTS.COM's reading.
                    {.key = "other-dates",
                     .survives = false,
                     .lines =
                         {"FAILS: RTC shows 0001-01-01 on 2001-01-01, 0002-01-01 on 2002-01-01, "
                          "0003-01-01 on 2003-01-01 and 2 more: 32h, where the program reads the "
                          "century, holds none on this machine",
                          "FAILS: after Restore RTC shows 0099-06-15 on 1999-06-15: 32h, where the "
                          "program reads the century, holds none on this machine",
                          "FAILS: at the next boot RTC shows 0001-01-01 on 2001-01-01, 0002-01-01 "
                          "on 2002-01-01, 0003-01-01 on 2003-01-01 and 4 more: 32h, where the "
                          "program reads the century, holds none on this machine",
                          "with Year 2000 Correction FAILS: RTC read the CRC byte as the century: "
                          "Year 2000 Correction wrote the configuration CRC at 32h, the century at "
                          "37h still 20; the next power-on reported error 162",
                          "with Year 2000 Correction FAILS: after Restore RTC shows 2099-06-15 on "
                          "1999-06-15: 32h, where the program reads the century, holds none on "
                          "this machine"}},
                }},
        ProfileVerdictCase{
            .name = "OsRepair",
            .profile = "os-repair",
            .topics =
                {
                    {.key = "century-2000-power-on",
                     .survives = false,
                     .lines =
                         {"FAILS: RTC and BIOS lost the century (show 1900-01-01 on 2000-01-01): "
                          "nothing carried the century at 99 -> 00",
                          "Year 2000 Correction keeps RTC and BIOS right while the program runs"}},
                    {.key = "century-2000-power-off",
                     .survives = false,
                     .lines =
                         {"FAILS: left off for over a year across 2000: at the next boot DOS shows "
                          "1980-01-04 on 2001-02-03: DOS refused the BIOS's date at boot (no DOS "
                          "date) and started at 1980-01-04",
                          "FAILS: left off for over a year across 2000: at the next boot RTC and "
                          "BIOS lost the century (show 1901-02-03 on 2001-02-03): nothing carried "
                          "the century at 99 -> 00, and the power-on did not repair it"}},
                    {.key = "century-2100-power-off",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS lost the century (show "
                               "2000-01-01 on 2100-01-01): nothing carried the century at 99 -> "
                               "00, and the power-on did not repair it"}},
                    {.key = "leap-days", .survives = true, .lines = {"survives"}},
                    {.key = "no-leap-day-2100",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS show 2100-02-29 on "
                               "2100-03-01: the chip takes every year divisible by 4 as leap"}},
                    {.key = "midnights",
                     .survives = false,
                     .lines = {"FAILS: DOS fell a day behind (shows 1999-06-16 on 1999-06-17): two "
                               "midnights passed with nobody asking for the date",
                               "FAILS: DOS fell a day behind (shows 1999-06-15 on 1999-06-16): a "
                               "program took the midnight report before DOS"}},
                    {.key = "other-dates", .survives = true, .lines = {"survives"}},
                }},
        ProfileVerdictCase{
            .name = "YearRange",
            .profile = "year-range",
            .topics =
                {
                    {.key = "century-2000-power-on",
                     .survives = false,
                     .lines =
                         {"FAILS: RTC and BIOS lost the century (show 1900-01-01 on 2000-01-01): "
                          "nothing carried the century at 99 -> 00",
                          "Year 2000 Correction keeps RTC and BIOS right while the program runs"}},
                    {.key = "century-2000-power-off",
                     .survives = false,
                     .lines =
                         {"FAILS: at the next boot DOS shows 1994-01-01 on 2000-01-01: DOS took "
                          "the BIOS's wrong date at boot",
                          "FAILS: at the next boot RTC and BIOS show 1994-01-01 on 2000-01-01: the "
                          "power-on self test raised the date to its table's smallest values",
                          "FAILS: left off for over a year across 2000: at the next boot DOS shows "
                          "1994-02-03 on 2001-02-03: DOS took the BIOS's wrong date at boot",
                          "FAILS: left off for over a year across 2000: at the next boot RTC and "
                          "BIOS show 1994-02-03 on 2001-02-03: the power-on self test raised the "
                          "date to its table's smallest values"}},
                    {.key = "century-2100-power-off",
                     .survives = false,
                     .lines =
                         {"FAILS: at the next boot RTC and BIOS show 2094-01-01 on 2100-01-01: the "
                          "power-on self test raised the date to its table's smallest values"}},
                    {.key = "leap-days",
                     .survives = false,
                     .lines = {"FAILS: at the next boot DOS shows 1980-01-04 on 2000-02-29 and "
                               "1980-01-04 on 2004-02-29: DOS refused the BIOS's date at boot (no "
                               "DOS date) and started at 1980-01-04",
                               "FAILS: at the next boot RTC and BIOS show 2094-02-29 on 2000-02-29 "
                               "and 2094-02-29 on 2004-02-29: the power-on self test raised the "
                               "date to its table's smallest values"}},
                    {.key = "no-leap-day-2100",
                     .survives = false,
                     .lines =
                         {"FAILS: at the next boot RTC and BIOS show 2094-02-29 on 2100-03-01: the "
                          "power-on self test raised the date to its table's smallest values"}},
                    {.key = "midnights",
                     .survives = false,
                     .lines = {"FAILS: DOS fell a day behind (shows 1999-06-16 on 1999-06-17): two "
                               "midnights passed with nobody asking for the date",
                               "FAILS: DOS fell a day behind (shows 1999-06-15 on 1999-06-16): a "
                               "program took the midnight report before DOS"}},
                    {.key = "other-dates",
                     .survives = false,
                     .lines =
                         {"FAILS: at the next boot DOS shows 2094-01-01 on 2001-01-01, 2094-01-01 "
                          "on 2002-01-01, 2094-01-01 on 2003-01-01 and 4 more: DOS took the BIOS's "
                          "wrong date at boot",
                          "FAILS: at the next boot RTC and BIOS show 2094-01-01 on 2001-01-01, "
                          "2094-01-01 on 2002-01-01, 2094-01-01 on 2003-01-01 and 4 more: the "
                          "power-on self test raised the date to its table's smallest values"}},
                }},
        ProfileVerdictCase{
            .name = "ReadyMachine",
            .profile = "y2k-ready",
            .topics =
                {
                    {.key = "century-2000-power-on", .survives = true, .lines = {"survives"}},
                    {.key = "century-2000-power-off", .survives = true, .lines = {"survives"}},
                    {.key = "century-2100-power-off",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS went back a century (show "
                               "2000-01-01 on 2100-01-01): the chip loads its fixed century 20 at "
                               "99 -> 00"}},
                    {.key = "leap-days", .survives = true, .lines = {"survives"}},
                    {.key = "no-leap-day-2100",
                     .survives = false,
                     .lines = {"FAILS: at the next boot RTC and BIOS show 2000-02-29 on "
                               "2100-03-01: the power-on self test rewrote the century"}},
                    {.key = "midnights",
                     .survives = false,
                     .lines = {"FAILS: DOS fell a day behind (shows 1999-06-16 on 1999-06-17): two "
                               "midnights passed with nobody asking for the date",
                               "FAILS: DOS fell a day behind (shows 1999-06-15 on 1999-06-16): a "
                               "program took the midnight report before DOS"}},
                    {.key = "other-dates", .survives = true, .lines = {"survives"}},
                }}),
    [](const auto& info) { return std::string{info.param.name}; });

// On every profile: a FAILS line names the dates shown and true (or says the
// clock fails), joins no two failures with "or" and ends in no "or others";
// no cause is said twice in a verdict; and the Year 2000 Correction is said to
// keep a clock right only where its rows passed.
TEST(ProfileVerdictLines, SayOneCauseEachWithWhatWasTrue) {
  // One date shown, an optional time, the word "on" and the true date, as in "1900-01-01 on
  // 2000-01-01". The time is optional so that a line may also show a clock to the second. Only the
  // shape is checked here; that the dates are the right ones is the task of ProfileVerdicts.
  const std::regex kPair{R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})? on \d{4}-\d{2}-\d{2})"};
  // Covers the profiles that have no table of exact lines as well, so the general rules of wording
  // hold for them too.
  for (const ReportMachine& machine : AllReportMachines()) {
    // The reports come from ReportOf again, so only the conclusions are worked out anew for this
    // test.
    for (const TopicVerdict& verdict : VerdictsOf(ReportOf(machine.summary.name))) {
      // The lines of different machines and topics are much alike, so a failure needs both names
      // to be found.
      SCOPED_TRACE(machine.summary.name + ": " + verdict.title);
      const std::vector<std::string> lines = VerdictLines(verdict);
      // Begins empty for each verdict, because the same sentence may well stand under two topics:
      // on "century-37h" the line about Restore showing 0099-06-15 appears under the change to
      // 2000, the leap days and the other dates. Within one topic it may be said once.
      std::set<std::string> said;
      for (const std::string& line : lines) {
        // insert reports in its second member whether the line was new; false means that an
        // earlier line of this verdict had the same words.
        EXPECT_TRUE(said.insert(line).second) << "said twice: " << line;
        // The spaces are part of the search, so that words such as "for", "report" or "century"
        // with those letters inside do not count as joining two causes.
        EXPECT_EQ(line.find(" or "), std::string::npos) << line;
        // Dates beyond those named must be given as a number, as in "and 2 more", and not as an
        // unspecified rest.
        EXPECT_EQ(line.find("others"), std::string::npos) << line;
        // The other lines, such as "survives" or the one saying that the correction keeps the
        // clocks right, tell of no failure and need no pair of dates. Both prefixes have to be
        // listed, since starts_with looks only at the beginning and the second kind opens with the
        // condition.
        if (!line.starts_with("FAILS: ") && !line.starts_with("with Year 2000 Correction FAILS: "))
          continue;
        // A failure is explained in one of three ways: by a date shown and a true one, by saying
        // that the clock fails, or by the CRC byte read as a century, where the line names the
        // bytes and not the dates. The search for " fail" respects case, so the "FAILS" in the
        // prefix does not satisfy it; otherwise this check would accept every line it is given.
        EXPECT_TRUE(std::regex_search(line, kPair) || line.find(" fail") != std::string::npos ||
                    line.find("read the CRC byte") != std::string::npos)
            << "names no date shown and true: " << line;
      }
      // A verdict with a condition is left out because it can be lost without a failure to list:
      // its one line may say when the machine survives and when it does not, as for "bios-repair"
      // at the change to 2000.
      if (verdict.key.starts_with("century-") && !verdict.survives && verdict.condition.empty()) {
        // Where a century topic is lost outright there must be a recorded cause, so that the
        // verdict never says that a machine does not survive without saying why.
        EXPECT_FALSE(verdict.failures.empty());
      }
    }
  }
}

// What DOS makes of the midnights: a flag BIOS loses the second of two unread
// midnights, a counting one does not, a flag DOS takes one day whatever the
// count; a report taken by another program is a day lost everywhere; the
// window passes every report on, so DOS keeps its date.
struct MidnightCase {
  // The suffix of the test's name, and what PrintTo shows. It names the pairing of BIOS and DOS,
  // as two cases can use the same profile.
  const char* name;
  // The machine to start from. The test works on a copy, so "counting" can serve once with its own
  // DOS and once with another.
  const char* profile;
  // Empty keeps the DOS that the profile comes with. A value changes only how DOS takes the
  // midnight report and leaves the BIOS as it is, which makes it possible to pair a counting BIOS
  // with a DOS that reads a mere flag.
  std::optional<DosMidnight> dosMidnight;  // over the profile's
  // Matched by position with the rows that Midnights returns, so a change in their order there has
  // to be followed here and in the table.
  std::array<Verdict, 4> dos;  // two unread, taken, two with the window, taken by the window
};

void PrintTo(const MidnightCase& c, std::ostream* os) {
  *os << c.name;
}

// Has no state of its own. Its cases do not share runs: each one runs the midnights for its own
// copy of a machine.
class MidnightRows : public ::testing::TestWithParam<MidnightCase> {};

// Runs the midnight rows directly and not through ReportOf. The reports there are kept by profile
// name alone, so an altered "counting" machine would be given the result of the unaltered one, or
// would leave its own behind for the other tests.
TEST_P(MidnightRows, DosKeepsItsDateOnlyWhereEveryReportReachesIt) {
  const MidnightCase& c = GetParam();
  // A copy, so that the change below stays within this case and the program's list of machines
  // keeps its own setting. The profile must be a known one, since the result is dereferenced at
  // once.
  ReportMachine machine = *FindReportMachine(c.profile);
  // Only a given value is applied; an empty one must not be written, because it would wipe out a
  // setting that the profile may have made.
  if (c.dosMidnight) {
    // The way DOS takes midnight stands both in the configuration and in the traits, and the two
    // are set together so that no part of the run sees a different DOS from the rest. The
    // configuration takes the optional as it is, the traits take the value inside it.
    machine.config.dosMidnight = c.dosMidnight;
    machine.traits.dosMidnight = *c.dosMidnight;
  }
  const std::vector<ReportRow> rows = Midnights(machine);
  // The expected verdicts are an array of four, indexed below by the row's number, so another
  // number of rows has to stop the test before the loop.
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The row's own text in the trace shows which of the four situations failed, and also whether
    // the rows still come in the order that the table assumes.
    SCOPED_TRACE(rows[i].test);
    EXPECT_EQ(rows[i][Check::kDos].verdict, c.dos[i]) << rows[i][Check::kDos].reason;
    // A lost day must be put down to the missed midnight. A DOS date that is wrong for another
    // cause would also give kFail, and without this check it would pass for the expected loss.
    if (c.dos[i] == Verdict::kFail) {
      EXPECT_EQ(rows[i][Check::kDos].reasonCode, "dos-missed-midnight");
    }
    // The RTC carries its date by itself and takes no part in the midnight report, so it has to be
    // right in all four rows, even where DOS is a day behind. This and the next check show that
    // the loss lies with DOS alone and that the night itself went by correctly.
    EXPECT_EQ(rows[i][Check::kRtc].verdict, Verdict::kPass) << rows[i][Check::kRtc].reason;
    EXPECT_EQ(rows[i][Check::kBios].verdict, Verdict::kPass) << rows[i][Check::kBios].reason;
  }
}

// Short forms for the arrays below. {kF, kF, kP, kP} reads in the order of MidnightCase's dos: a
// day lost after two unread midnights, a day lost when another program takes the report, and the
// date kept in both rows with the window.
constexpr Verdict kP = Verdict::kPass;
constexpr Verdict kF = Verdict::kFail;

// The two "counting" cases differ in the first verdict alone. After two unread midnights from
// 1999-06-15 the true date is 1999-06-17; a DOS that adds the count of two arrives there, one that
// takes any report as a single day stops at 1999-06-16. The second verdict is a failure in each
// case, since a report already taken leaves DOS nothing to count, and the two with the window pass
// in each case.
INSTANTIATE_TEST_SUITE_P(Profiles, MidnightRows,
                         ::testing::Values(MidnightCase{.name = "FlagBiosLosesADay",
                                                        .profile = "at",
                                                        .dosMidnight = {},
                                                        .dos = {kF, kF, kP, kP}},
                                           MidnightCase{.name = "FlagBiosAndFlagDos",
                                                        .profile = "early-at",
                                                        .dosMidnight = {},
                                                        .dos = {kF, kF, kP, kP}},
                                           MidnightCase{.name = "CountingBiosKeepsBothDays",
                                                        .profile = "counting",
                                                        .dosMidnight = {},
                                                        .dos = {kP, kF, kP, kP}},
                                           MidnightCase{
                                               .name = "FlagDosTakesOneDayWhateverTheCount",
                                               .profile = "counting",
                                               .dosMidnight = DosMidnight::kFlag,
                                               .dos = {kF, kF, kP, kP}}),
                         [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel::report
