// SPDX-License-Identifier: MIT
// The DOS programs' rows: what the project's probes read on the machine's CPU
// agrees, profile by profile, with what the report's own tests found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "emulated/emulated_pc.h"
#include "pc/time_source.h"
#include "report/runs/machine_readings.h"
#include "report/runs/report_machines.h"
#include "report/runs/report_run.h"
#include "report/verdicts/judge.h"

namespace kronvel::report {
namespace {

const ProfileReport& ReportOf(const std::string& profile) {
  static std::map<std::string, ProfileReport> runs;
  auto it = runs.find(profile);
  if (it == runs.end()) it = runs.emplace(profile, RunProfile(*FindReportMachine(profile))).first;
  return it->second;
}

const ReportRow& RowWithKey(const ProfileReport& report, const std::string& key) {
  const auto it =
      std::ranges::find_if(report.rows, [&](const ReportRow& row) { return RowKey(row) == key; });
  if (it == report.rows.end()) throw std::runtime_error("no row " + key);
  return *it;
}

std::vector<std::string> ProfileNames() {
  std::vector<std::string> names;
  for (const ReportMachine& machine : AllReportMachines()) names.push_back(machine.summary.name);
  return names;
}

// What a check found, as two rows that agree must share it.
struct Finding {
  Verdict verdict;
  std::string date;
  std::string reasonCode;

  friend bool operator==(const Finding&, const Finding&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Finding& f) {
    return os << VerdictKey(f.verdict) << " " << f.date << " " << f.reasonCode;
  }
};

Finding FindingOf(const CheckResult& check) {
  return {.verdict = check.verdict,
          .date = check.shownAt ? DateText(*check.shownAt) : "",
          .reasonCode = check.reasonCode};
}

class DosProgramRows : public ::testing::TestWithParam<std::string> {};

// The midnight probe does what the window's 1999->2000 test with Change DOS
// Date on does, through the same BIOS and DOS: every clock ends the same.
TEST_P(DosProgramRows, MidnightAgreesWithTheWindowsRollover) {
  const ProfileReport& report = ReportOf(GetParam());
  const ReportRow& probe = RowWithKey(report, "dos-program/midnight-com");
  const ReportRow& window = RowWithKey(report, "power-on/1999-2000/dos-date-on/y2k-off");
  for (Check check : {Check::kDos, Check::kRtc, Check::kBios}) {
    EXPECT_EQ(FindingOf(probe[check]), FindingOf(window[check]))
        << CheckTitle(check) << ": " << probe[check].reason;
  }
}

// A leap day set through DOS: DOS holds it as in the leap-day row, which
// sets it through the BIOS as well; the RTC and BIOS have it too, unless the
// DOS is older than 3.3, which never passes a date on to the RTC.
TEST_P(DosProgramRows, LeapDayThroughDosAgreesWithTheLeapDayRow) {
  const ProfileReport& report = ReportOf(GetParam());
  const ReportRow& probe = RowWithKey(report, "dos-program/setdate-com");
  const ReportRow& leap = RowWithKey(report, "leap-day/2000-02-29");
  EXPECT_EQ(FindingOf(probe[Check::kDos]), FindingOf(leap[Check::kDos]));
  const bool dosWritesRtc = FindReportMachine(GetParam())->traits.dos == DosVersion::k3_3OrLater;
  for (Check check : {Check::kRtc, Check::kBios}) {
    if (dosWritesRtc) {
      EXPECT_EQ(FindingOf(probe[check]), FindingOf(leap[check])) << CheckTitle(check);
    } else {
      EXPECT_EQ(probe[check].reasonCode, "dos-date-not-in-rtc") << CheckTitle(check);
    }
  }
}

// The probes that only read: each clock as the report's own clock layer reads
// it on the same machine, fresh from its start.
TEST_P(DosProgramRows, ReadingProbesAgreeWithTheReportsOwnReading) {
  const ReportMachine machine = *FindReportMachine(GetParam());
  VirtualTimeSource time;
  EmulatedPc pc(time, machine.config);
  ReportRow own;
  JudgeThreeClocks(own, Judge(TestKind::kDosProgram, machine.traits), ReadThreeClocks(pc),
                   LocalInstant{*machine.config.start});
  const ProfileReport& report = ReportOf(GetParam());
  const std::pair<const char*, Check> probes[] = {{"dos-program/rtcports-com", Check::kRtc},
                                                  {"dos-program/biosrtc-com", Check::kBios},
                                                  {"dos-program/dosdate-com", Check::kDos}};
  for (const auto& [key, check] : probes) {
    const ReportRow& probe = RowWithKey(report, key);
    EXPECT_EQ(FindingOf(probe[check]), FindingOf(own[check])) << key;
    for (Check other : kChecks) {
      if (other != check) {
        EXPECT_EQ(probe[other].verdict, Verdict::kNotChecked) << key;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProfile, DosProgramRows, ::testing::ValuesIn(ProfileNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::ranges::replace(name, '-', '_');
                           return name;
                         });

// Two machines the century is decided on: the AT's RAM byte is not carried,
// the repairing BIOS's read puts it right, as the probe itself saw.
TEST(DosProgramRows, MidnightOnTheAtAndOnARepairingBios) {
  const ReportRow& at = RowWithKey(ReportOf("at"), "dos-program/midnight-com");
  EXPECT_EQ(at[Check::kDos].verdict, Verdict::kPass);
  EXPECT_EQ(FindingOf(at[Check::kRtc]),
            (Finding{Verdict::kFail, "1900-01-01", "century-not-carried"}));
  EXPECT_EQ(FindingOf(at[Check::kBios]),
            (Finding{Verdict::kFail, "1900-01-01", "century-not-carried"}));
  const ReportRow& repair = RowWithKey(ReportOf("bios-repair"), "dos-program/midnight-com");
  for (Check check : {Check::kDos, Check::kRtc, Check::kBios}) {
    EXPECT_EQ(FindingOf(repair[check]), (Finding{Verdict::kPass, "2000-01-01", ""}))
        << CheckTitle(check);
  }
}

}  // namespace
}  // namespace kronvel::report
