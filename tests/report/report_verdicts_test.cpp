// The report's verdicts on the classic AT and on the machine on which every
// clock is right, run in-process as the program runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "report/profile_verdict.h"
#include "report/report_machines.h"
#include "report/report_run.h"

namespace kronvel::report {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const ProfileReport& ReportOf(const std::string& profile) {
  // Each profile once for the whole suite: a run is the same every time.
  static std::map<std::string, ProfileReport> runs;
  auto it = runs.find(profile);
  if (it == runs.end()) it = runs.emplace(profile, RunProfile(*FindReportMachine(profile))).first;
  return it->second;
}

const ReportRow* FindRow(const ProfileReport& report, TestKind kind, const std::string& test,
                         std::optional<bool> changeDos = {}, std::optional<bool> y2k = {}) {
  const auto it = std::ranges::find_if(report.rows, [&](const ReportRow& row) {
    return row.kind == kind && row.test == test && row.changeDosDate == changeDos &&
           row.year2000Correction == y2k;
  });
  return it == report.rows.end() ? nullptr : &*it;
}

struct VerdictCase {
  const char* name;
  const char* profile;
  TestKind kind;
  const char* test;
  std::optional<bool> changeDosDate;
  std::optional<bool> year2000Correction;
  Check check;
  Verdict verdict;
  const char* shownStart;
  const char* reasonPart;  // empty: no reason
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ReportVerdicts, AreTheTrueCalendarsWithTheReasonInWords) {
  const VerdictCase& c = GetParam();
  const ReportRow* row =
      FindRow(ReportOf(c.profile), c.kind, c.test, c.changeDosDate, c.year2000Correction);
  ASSERT_NE(row, nullptr);
  const CheckResult& result = (*row)[c.check];
  EXPECT_EQ(result.verdict, c.verdict) << result.reason;
  EXPECT_THAT(result.shown, StartsWith(c.shownStart));
  if (*c.reasonPart) {
    EXPECT_THAT(result.reason, HasSubstr(c.reasonPart));
  } else {
    EXPECT_EQ(result.reason, "");
  }
}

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
            .reasonPart = "RTC shows 1900-01-01: the century byte is RAM and was not carried"},
        VerdictCase{.name = "AtPowerOnBiosShows1900",
                    .profile = "at",
                    .kind = TestKind::kPowerOn,
                    .test = "1999->2000",
                    .changeDosDate = false,
                    .year2000Correction = false,
                    .check = Check::kBios,
                    .verdict = Verdict::kFail,
                    .shownStart = "1900-01-01",
                    .reasonPart = "the BIOS reports the century byte as stored"},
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
            .reasonPart = "DOS reset an invalid RTC date (1900-01-01) to 1980-01-04 at boot"},
        VerdictCase{.name = "AtPowerOffRtcShows1900",
                    .profile = "at",
                    .kind = TestKind::kPowerOff,
                    .test = "1999-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kFail,
                    .shownStart = "1900-01-01 00:00:50",
                    .reasonPart = "nor repaired at power-on"},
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
                    .shownStart = "2095-03-15",
                    .reasonPart = "rewrote the year 00, outside 94-99, as 95"},
        // No DOS holds a date after 2099: shown, not judged.
        VerdictCase{.name = "DosIsNotJudgedPast2099",
                    .profile = "chip-century",
                    .kind = TestKind::kPowerOff,
                    .test = "2099-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kDos,
                    .verdict = Verdict::kNotChecked,
                    .shownStart = "1980-01-04",
                    .reasonPart = "DOS not judged: no DOS holds 2100-01-01"},
        VerdictCase{.name = "TheChipCarriesTheCenturyTo2100",
                    .profile = "chip-century",
                    .kind = TestKind::kPowerOff,
                    .test = "2099-12-31",
                    .changeDosDate = std::nullopt,
                    .year2000Correction = std::nullopt,
                    .check = Check::kRtc,
                    .verdict = Verdict::kPass,
                    .shownStart = "2100-01-01",
                    .reasonPart = ""}),
    [](const auto& info) { return std::string{info.param.name}; });

// On the machine sold as ready for 2000 every check passes, but for the one
// date beyond its BIOS's century window: a year below 80 is taken for 20xx at
// power-on, so 2100 comes back as 2000.
TEST(ReportVerdictsTest, OnTheReadyMachineEveryCheckPassesButTheCenturyWindowAt2100) {
  const ProfileReport& report = ReportOf("y2k-ready");
  for (const ReportRow& row : report.rows) {
    SCOPED_TRACE(std::string(TestKindKey(row.kind)) + " " + row.test);
    if (row.kind == TestKind::kPowerOff && row.test == "2099-12-31") {
      EXPECT_EQ(row[Check::kRtc].verdict, Verdict::kFail);
      EXPECT_THAT(row[Check::kRtc].reason,
                  HasSubstr("the power-on self test set the century to 20 for a year below 80"));
      EXPECT_EQ(row[Check::kDos].verdict, Verdict::kNotChecked);
      continue;
    }
    EXPECT_FALSE(row.Failed());
    for (Check check : {Check::kDos, Check::kRtc, Check::kBios}) {
      EXPECT_EQ(row[check].verdict, Verdict::kPass) << row[check].reason;
    }
  }
}

// Restore brings DOS and the RTC back to the real date and time on every
// machine, whatever the test did to them.
TEST(ReportVerdictsTest, RestorePassesOnEveryProfile) {
  for (const ReportMachine& machine : AllReportMachines()) {
    const ProfileReport& report = ReportOf(machine.summary.name);
    int restores = 0;
    for (const ReportRow& row : report.rows) {
      if (row.kind != TestKind::kPowerOn) {
        EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kNotChecked);
        continue;
      }
      ++restores;
      EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kPass)
          << machine.summary.name << " " << row.test << ": " << row[Check::kRestore].reason;
    }
    EXPECT_EQ(restores, 28) << machine.summary.name;
  }
}

struct TopicCase {
  const char* key;
  bool survives;
  std::vector<const char*> failure;  // parts of what goes wrong
  std::vector<const char*> fix;      // parts of what the correction does
};

struct ProfileVerdictCase {
  const char* name;
  const char* profile;
  std::vector<TopicCase> topics;  // in their order, every topic of the profile
};

void PrintTo(const ProfileVerdictCase& c, std::ostream* os) {
  *os << c.name;
}

class ProfileVerdicts : public ::testing::TestWithParam<ProfileVerdictCase> {};

// The verdicts in words, worked out from the rows: the classic AT's RTC shows
// 1900 after the change of century, on or off, and its DOS falls back to 1980
// at the next boot; Year 2000 Correction keeps the RTC right while the program
// runs. The ready machine gets through 2000, on or off, and the leap days.
TEST_P(ProfileVerdicts, SayWhatTheMachineSurvivesAndWhatFixesIt) {
  const std::vector<TopicVerdict> verdicts = VerdictsOf(ReportOf(GetParam().profile));
  ASSERT_EQ(verdicts.size(), GetParam().topics.size());
  for (size_t i = 0; i < verdicts.size(); ++i) {
    const TopicVerdict& verdict = verdicts[i];
    const TopicCase& expected = GetParam().topics[i];
    SCOPED_TRACE(verdict.title);
    EXPECT_EQ(verdict.key, expected.key);
    EXPECT_EQ(verdict.survives, expected.survives);
    EXPECT_EQ(verdict.survives, verdict.failedRows == 0);
    EXPECT_GT(verdict.rows, 0);
    EXPECT_THAT(VerdictText(verdict), StartsWith(expected.survives ? "survives" : "FAILS: "));
    for (const char* part : expected.failure) EXPECT_THAT(verdict.failure, HasSubstr(part));
    for (const char* part : expected.fix) EXPECT_THAT(verdict.fix, HasSubstr(part));
    EXPECT_EQ(verdict.failure.empty(), expected.failure.empty()) << verdict.failure;
    EXPECT_EQ(verdict.fix.empty(), expected.fix.empty()) << verdict.fix;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ProfileVerdicts,
    ::testing::Values(
        ProfileVerdictCase{
            .name = "ClassicAt",
            .profile = "at",
            .topics =
                {{.key = "century-2000-power-on",
                  .survives = false,
                  .failure = {"RTC and BIOS show 1900-01-01"},
                  .fix = {"Year 2000 Correction keeps RTC and BIOS right while the program runs"}},
                 {.key = "century-2000-power-off",
                  .survives = false,
                  .failure = {"at the next boot DOS shows 1980-01-04", "RTC and BIOS 1900-01-01"},
                  .fix = {}},
                 {.key = "century-2100-power-off",
                  .survives = false,
                  .failure = {"RTC and BIOS show 2000-01-01"},
                  .fix = {}},
                 {.key = "leap-days", .survives = true, .failure = {}, .fix = {}},
                 {.key = "other-dates", .survives = true, .failure = {}, .fix = {}}}},
        ProfileVerdictCase{
            .name = "ReadyMachine",
            .profile = "y2k-ready",
            .topics =
                {{.key = "century-2000-power-on", .survives = true, .failure = {}, .fix = {}},
                 {.key = "century-2000-power-off", .survives = true, .failure = {}, .fix = {}},
                 {.key = "century-2100-power-off",
                  .survives = false,
                  .failure = {"at the next boot RTC and BIOS show 2000-01-01"},
                  .fix = {}},
                 {.key = "leap-days", .survives = true, .failure = {}, .fix = {}},
                 {.key = "other-dates", .survives = true, .failure = {}, .fix = {}}}},
        // The correction is credited only where the same test without it failed:
        // the power-on leap days pass either way, so the failing power-off ones
        // were not fixed by it.
        ProfileVerdictCase{
            .name = "YearRange",
            .profile = "year-range",
            .topics =
                {{.key = "century-2000-power-on",
                  .survives = false,
                  .failure = {"RTC and BIOS show 1900-01-01"},
                  .fix = {"Year 2000 Correction keeps RTC and BIOS right"}},
                 {.key = "century-2000-power-off",
                  .survives = false,
                  .failure = {"at the next boot DOS, RTC and BIOS show 1995-01-01"},
                  .fix = {}},
                 {.key = "century-2100-power-off",
                  .survives = false,
                  .failure = {"RTC and BIOS show 2095-01-01"},
                  .fix = {}},
                 {.key = "leap-days",
                  .survives = false,
                  .failure = {"at the next boot DOS shows 1980-01-04", "2095-02-29"},
                  .fix = {}},
                 {.key = "other-dates",
                  .survives = false,
                  .failure = {"at the next boot DOS, RTC and BIOS show 2095-01-01 or 2095-03-15"},
                  .fix = {}}}}),
    [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace kronvel::report
