// kronvel-report's side of the host machine: the option, and the computer
// named in every format beside rows that were not run.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <variant>

#include "report/report_formats.h"
#include "report/report_machines.h"
#include "report/report_options.h"
#include "report/rollover_runs.h"

namespace kronvel::report {
namespace {

struct OptionRow {
  QStringList arguments;
  bool host;
  const char* error;  // empty: accepted
};

TEST(HostReportOptions, TakeTheMachineAndRefuseProfilesBesideTheHost) {
  const OptionRow rows[] = {
      {.arguments = {}, .host = false, .error = ""},
      {.arguments = {"--machine", "emulated"}, .host = false, .error = ""},
      {.arguments = {"--machine", "host", "--format", "json"}, .host = true, .error = ""},
      {.arguments = {"--machine", "pc"}, .host = false, .error = "--machine takes emulated or host"},
      {.arguments = {"--machine", "host", "--profile", "at"},
       .host = false,
       .error = "not taken with --machine host"},
  };
  for (const OptionRow& row : rows) {
    const auto parsed = ParseReportOptions(row.arguments);
    const std::string what = row.arguments.join(' ').toStdString();
    if (*row.error == '\0') {
      ASSERT_TRUE(std::holds_alternative<ReportOptions>(parsed)) << what;
      EXPECT_EQ(std::get<ReportOptions>(parsed).host, row.host) << what;
    } else {
      ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << what;
      EXPECT_NE(std::get<OptionError>(parsed).message.find(row.error), std::string::npos)
          << std::get<OptionError>(parsed).message;
    }
  }
}

TEST(HostReportFormats, NameTheComputerAndSayWhyARowWasNotRun) {
  constexpr const char* kName = "ACME Model 5, BIOS A07";
  ReportRow row{.kind = TestKind::kPowerOff, .test = "1999-12-31", .changeDosDate = {},
                .year2000Correction = {}, .checks = {}};
  row = NotRunRow(row, "not run on the host: a reason", "not-run-on-host");
  const Report report{
      .machineStart = "2026-06-15 12:00:00",
      .machine = kName,
      .profiles = {{.profile = {.name = "host", .description = kName, .traits = {}},
                    .rows = {row}}}};
  EXPECT_FALSE(report.AnyFail());
  for (const std::string& text : {TextReport(report), JsonReport(report), HtmlReport(report)}) {
    EXPECT_NE(text.find(kName), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("not run on the host: a reason"), std::string::npos) << text.substr(0, 300);
  }
  EXPECT_NE(TextReport(report).find("on real time"), std::string::npos);
  EXPECT_NE(HtmlReport(report).find("on real time"), std::string::npos);
  EXPECT_EQ(HtmlReport(report).find("virtual time"), std::string::npos);
}

// Without a writable system clock the rows with Change DOS Date on are not
// run, and say why; the others run as ever.
TEST(HostReportRollovers, LeaveChangeDosDateRowsNotRunWhereTheSystemClockIsReadOnly) {
  const ReportMachine machine = AllReportMachines().front();
  WindowSession session(machine.config);
  ASSERT_TRUE(session.ShowAndPaint());
  const TrueCalendar real(LocalInstant{*machine.config.start}, session.Now());
  const auto rows =
      PowerOnRolloversIn(session, real, Judge(TestKind::kPowerOn, machine.traits), false);
  ASSERT_EQ(rows.size(), 28u);
  for (const ReportRow& row : rows) {
    if (*row.changeDosDate) {
      EXPECT_EQ(row[Check::kDos].verdict, Verdict::kNotChecked) << row.test;
      EXPECT_EQ(row[Check::kDos].reasonCode, "system-clock-read-only") << row.test;
      EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kNotChecked) << row.test;
    } else {
      EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kPass) << row.test;
    }
  }
}

}  // namespace
}  // namespace kronvel::report
