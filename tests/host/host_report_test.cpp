// SPDX-License-Identifier: MIT
// kronvel-report's side of the host machine: the option, and the computer
// named in every format beside rows that were not run.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>

#include "fake_host_devices.h"
#include "heard_progress.h"
#include "host/host_pc.h"
#include "report/formats/progress_lines.h"
#include "report/formats/report_formats.h"
#include "report/report_options.h"
#include "report/runs/host_report.h"
#include "report/runs/report_machines.h"
#include "report/runs/rollover_runs.h"
#include "report/verdicts/profile_verdict.h"

namespace kronvel::report {
namespace {

// Takes the report's stages one at a time: options are parsed from argument lists, a report put
// together by hand is formatted and judged, and the rollover rows are made by driving a real
// window session. HostShapedReport feeds both the format test and the verdict test, so a change to
// its three rows changes what both expect. Throughout, a row that was not run has to keep its
// reason and count as neither a pass nor a failure.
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
      {.arguments = {"--machine", "pc"},
       .host = false,
       .error = "--machine takes emulated or host"},
      {.arguments = {"--machine", "host", "--profile", "at"},
       .host = false,
       .error = "not taken with --machine host"},
  };
  for (const OptionRow& row : rows) {
    const auto parsed = ParseReportOptions(row.arguments);
    const std::string what = row.arguments.join(' ').toStdString();
    // An empty error marks a row that must be accepted. The host field is compared only for those,
    // since a refused command line yields no options to look at.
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

// A report as the host's: its computer named, a power-on row run, and rows
// not run, one of which is the only row of its question.
Report HostShapedReport(const char* name) {
  const ClockReading kNewYear = ClockReading::Of(LocalInstant{
      std::chrono::local_days{std::chrono::year{2000} / 1 / 1} + std::chrono::seconds{10}});
  ReportRow ran;
  ran.kind = TestKind::kPowerOn;
  ran.test = "1999->2000";
  ran.changeDosDate = false;
  ran.year2000Correction = false;
  for (CheckResult& check : ran.checks) {
    check = {.verdict = Verdict::kPass,
             .shown = "2000-01-01 00:00:10",
             .expected = "2000-01-01 00:00:10",
             .reason = {},
             .reasonCode = {},
             .shownAt = kNewYear,
             .expectedAt = kNewYear,
             .toHundredths = false,
             .parts = {}};
  }
  ReportRow dosDate = ran;
  dosDate.changeDosDate = true;
  dosDate = NotRunRow(dosDate, "not run: a read-only system clock", "system-clock-read-only");
  ReportRow off;
  off.kind = TestKind::kPowerOff;
  off.test = "1999-12-31";
  off = NotRunRow(off, "not run on the host: a reason", "not-run-on-host");
  return {.machineStart = ClockReading::Of(
              LocalInstant{std::chrono::local_days{std::chrono::year{2026} / 6 / 15}}),
          .machine = name,
          .rtcScale = "utc",
          .rtcScaleFrom = "/etc/adjtime says UTC",
          .profiles = {{.profile = {.name = "host", .description = name, .traits = {}},
                        .rows = {ran, dosDate, off}}}};
}

TEST(HostReportFormats, NameTheComputerAndSayWhyARowWasNotRun) {
  constexpr const char* kName = "ACME Model 5, BIOS A07";
  const Report report = HostShapedReport(kName);
  // Rows that were not run must not turn the whole report into a failed one.
  EXPECT_FALSE(report.AnyFail());
  const ReportSettings settings{.programVersion = "2.0",
                                .machine = "host",
                                .profiles = {},
                                .failuresOnly = false,
                                .strict = false};
  for (const std::string& text :
       {TextReport(report, settings), JsonReport(report, settings), HtmlReport(report, settings)}) {
    EXPECT_NE(text.find(kName), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("not run on the host: a reason"), std::string::npos) << text;
    // The host has no virtual time, so no format may claim it, whatever else the text says.
    EXPECT_EQ(text.find("virtual time"), std::string::npos) << text.substr(0, 300);
  }
  EXPECT_NE(TextReport(report, settings).find("on real time"), std::string::npos);
  EXPECT_NE(HtmlReport(report, settings).find("on real time"), std::string::npos);

  const QJsonObject json = QJsonDocument::fromJson(JsonReport(report, settings).c_str()).object();
  EXPECT_EQ(json["machine"].toString(), kName);
  EXPECT_EQ(json["settings"]["machine"].toString(), "host");
  const QJsonArray rows = json["profiles"][0]["rows"].toArray();
  // In a row that was run the key is left out altogether, not written as false.
  EXPECT_FALSE(rows[0].toObject().contains("notRun"));
  EXPECT_TRUE(rows[1]["notRun"].toBool());
  // The reason code is repeated inside the checks, so that a reader of a single check can find it
  // without going back to the row.
  EXPECT_EQ(rows[2]["checks"]["dos"]["reasonCode"].toString(), "not-run-on-host");
}

// Rows not run answer no question: the question with a run row beside them
// is answered by it alone, the one with none is "not run", and neither fails.
TEST(HostReportVerdicts, CountRowsNotRunAsNeitherPassNorFail) {
  const std::vector<TopicVerdict> verdicts = VerdictsOf(HostShapedReport("ACME").profiles[0]);
  // Asserted because both elements are indexed below.
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[0].key, "century-2000-power-on");
  EXPECT_TRUE(verdicts[0].survives);
  // Only rows that were run are counted here. The question has two power-on rows, one run and one
  // not, and they are counted apart.
  EXPECT_EQ(verdicts[0].rows, 1);
  EXPECT_EQ(verdicts[0].notRunRows, 1);
  EXPECT_EQ(VerdictText(verdicts[0]), "survives; 1 row not run here");
  EXPECT_EQ(verdicts[1].key, "other-dates");
  EXPECT_EQ(verdicts[1].rows, 0);
  EXPECT_EQ(verdicts[1].failedRows, 0);
  EXPECT_EQ(verdicts[1].notRunRows, 1);
  // With no row run there is no outcome to put into words, so the text is the row's own reason.
  EXPECT_EQ(VerdictText(verdicts[1]), "not run on the host: a reason");
}

// The host's report with its system clock read-only, the default: the
// power-on rollovers with Change DOS Date on not run, the ones with it off run
// on the classic AT (the chip's truth the host is judged as), and the
// midnights not run at all.
Report ReadOnlyClockHostReport() {
  const ReportMachine machine = AllReportMachines().front();
  WindowSession session(machine.config);
  EXPECT_TRUE(session.ShowAndPaint());
  const TrueCalendar real(LocalInstant{*machine.config.start}, session.Now());
  std::vector<ReportRow> rows =
      PowerOnRollovers(session, real, Judge(TestKind::kPowerOn, machine.traits), false);
  ReportRow midnights;
  midnights.kind = TestKind::kMidnight;
  midnights.test = "1999-12-31";
  rows.push_back(NotRunRow(midnights, "not run on the host: it sets the date to wait for midnights",
                           "not-run-on-host"));
  return {.machineStart = ClockReading::Of(LocalInstant{*machine.config.start}),
          .machine = "ACME Model 5",
          .rtcScale = "utc",
          .rtcScaleFrom = "/etc/adjtime says UTC",
          .profiles = {{.profile = {.name = "host", .description = "ACME Model 5", .traits = {}},
                        .rows = std::move(rows)}}};
}

// A cell of the page's verdicts table: its class and its verdict in words.
struct VerdictCell {
  QString cellClass;
  QString verdict;
};

std::vector<VerdictCell> PageVerdicts(const std::string& page, const QString& profile) {
  std::vector<VerdictCell> cells;
  QXmlStreamReader xml(QString::fromStdString(page));
  bool inRow = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"tr") {
      inRow = xml.attributes().value("id") == QString("verdicts-" + profile);
    } else if (inRow && xml.isStartElement() && xml.name() == u"td") {
      cells.push_back({.cellClass = xml.attributes().value("class").toString(), .verdict = {}});
      const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      cells.back().verdict = text.trimmed().section(u'\n', 0, 0).trimmed();
    } else if (xml.isEndElement() && xml.name() == u"tr") {
      inRow = false;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return cells;
}

// A question answered by rows that ran is answered on the page as in the
// text, "survives" or "fails", whatever rows beside them were not run; only
// the question none of whose rows ran is "not run".
TEST(HostReportFormats, ThePagesVerdictsWithAReadOnlySystemClockAreOfTheRowsThatRan) {
  const Report report = ReadOnlyClockHostReport();
  const std::vector<TopicVerdict> verdicts = VerdictsOf(report.profiles.front());
  const std::vector<VerdictCell> cells = PageVerdicts(HtmlReport(report), "host");
  ASSERT_EQ(cells.size(), verdicts.size());
  int ran = 0;
  int failed = 0;
  for (size_t i = 0; i < verdicts.size(); ++i) {
    const TopicVerdict& verdict = verdicts[i];
    SCOPED_TRACE(verdict.key + ": " + VerdictText(verdict));
    if (verdict.rows == 0) {
      EXPECT_EQ(cells[i].verdict, "not run");
      EXPECT_EQ(cells[i].cellClass, "none");
      continue;
    }
    ++ran;
    failed += !verdict.survives;
    EXPECT_GT(verdict.notRunRows, 0) << "Change DOS Date on was not run";
    EXPECT_EQ(cells[i].verdict, verdict.survives ? "survives" : "fails");
    EXPECT_EQ(cells[i].cellClass, verdict.survives ? "pass" : "fail");
  }
  EXPECT_GT(ran, 1);
  EXPECT_GT(failed, 0) << "the classic AT's change of century";
  EXPECT_LT(ran, static_cast<int>(verdicts.size())) << "the midnights, not run";
}

// Without a writable system clock the rows with Change DOS Date on are not
// run, and say why; the others run as ever.
TEST(HostReportRollovers, LeaveChangeDosDateRowsNotRunWhereTheSystemClockIsReadOnly) {
  const ReportMachine machine = AllReportMachines().front();
  WindowSession session(machine.config);
  ASSERT_TRUE(session.ShowAndPaint());
  const TrueCalendar real(LocalInstant{*machine.config.start}, session.Now());
  const auto rows =
      PowerOnRollovers(session, real, Judge(TestKind::kPowerOn, machine.traits), false);
  ASSERT_EQ(rows.size(), 29u);  // 7 tests x 4, and the change of century with Read Bios off
  for (const ReportRow& row : rows) {
    if (*row.changeDosDate) {
      EXPECT_EQ(row[Check::kDos].verdict, Verdict::kNotChecked) << row.test;
      EXPECT_EQ(row[Check::kDos].reasonCode, "system-clock-read-only") << row.test;
      EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kNotChecked) << row.test;
      EXPECT_TRUE(row.notRun) << row.test;
    } else {
      EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kPass) << row.test;
    }
  }
}

// A fake computer whose RTC keeps UTC, in New York, opened as the report's
// entry opens the computer itself, its rows short on virtual time.
struct FakeHostReport {
  explicit FakeHostReport(std::chrono::local_seconds start)
      : owned(std::make_unique<testing::FakeHostDevices>(time, start, RtcScale::kUtc)),
        devices(*owned),
        pc(std::move(owned), true, RtcScale::kUtc) {}
  HostReportMachine Machine() {
    return {.pc = pc,
            .realTime = time,
            .localNow = [this] { return devices.localNow(); },
            .systemClockWritable = true,
            .summary = {.name = "host", .description = "Fake PC", .traits = {}},
            .rtcScale = "utc",
            .rtcScaleFrom = "rtc-scale=utc",
            .testRefusal = [this] { return pc.TestRefusal(); },
            .putTrueTimeOnRtc = [this] { return pc.PutTrueTimeOnRtc(); },
            .virtualTime = &time};
  }
  VirtualTimeSource time;
  std::unique_ptr<testing::FakeHostDevices> owned;
  testing::FakeHostDevices& devices;
  HostPc pc;
};

// The whole host report on the fake: every row the window runs restored in
// the RTC's scale, the two rows past 2099 run, the rows the host does not run
// (the four dates kept among them) present and said, the scale in the heading.
TEST(HostReportRun, RunsEveryRowOnAFakeComputerAndRestoresEachInTheRtcsScale) {
  using namespace std::chrono;
  FakeHostReport host(local_days{year{2026} / 1 / 14} + hours{21} + minutes{30});
  testing::FakeHostDevices& devices = host.devices;
  HostPc& pc = host.pc;
  const Report report = RunHostReport(host.Machine());
  ASSERT_EQ(report.profiles.size(), 1u);
  const auto& rows = report.profiles[0].rows;
  int ran = 0, retention = 0;
  for (const ReportRow& row : rows) {
    if (row.kind == TestKind::kRetention) ++retention;
    if (row.notRun) {
      EXPECT_EQ(row.checks.front().reasonCode, "not-run-on-host") << row.test;
      continue;
    }
    ++ran;
    EXPECT_EQ(row[Check::kRestore].verdict, Verdict::kPass)
        << row.test << ": " << row[Check::kRestore].reason;
  }
  EXPECT_EQ(ran, PowerOnRolloverCount() + 2);
  EXPECT_EQ(retention, 4);
  const auto century = std::find_if(rows.begin(), rows.end(),
                                    [](const ReportRow& row) { return row.test == "2099->2100"; });
  // The fake's chip loads 20 into its century byte at 99 -> 00, as chips of
  // the 2000 era did: the answer for 2100 is a fail, shown as the chip is.
  ASSERT_NE(century, rows.end());
  EXPECT_EQ((*century)[Check::kRtc].shown, "2000-01-01 00:00:10");
  EXPECT_EQ((*century)[Check::kRtc].verdict, Verdict::kFail);
  EXPECT_EQ((*century)[Check::kBios].verdict, Verdict::kFail);
  EXPECT_EQ((*century)[Check::kDos].verdict, Verdict::kPass);
  const auto leap = std::find_if(rows.begin(), rows.end(),
                                 [](const ReportRow& row) { return row.test == "2100 Leap Year"; });
  ASSERT_NE(leap, rows.end());
  EXPECT_EQ((*leap)[Check::kRtc].shown, "2100-02-29 00:00:10");  // 2100 taken as leap
  // The chip as it is after the report: UTC, the next day's date in New York's evening.
  const auto chip = devices.readRtc();
  ASSERT_TRUE(chip);
  const year_month_day utcDay{floor<days>(devices.utcNow())};
  EXPECT_EQ(chip->day, static_cast<int>(static_cast<unsigned>(utcDay.day())));
  EXPECT_FALSE(pc.TestOpen());
  EXPECT_NE(TextReport(report).find("its RTC keeps UTC (rtc-scale=utc)"), std::string::npos)
      << TextReport(report).substr(0, 400);
}

// A test whose true date could not be put back is refused before anything
// is written.
TEST(HostReportRun, IsRefusedBeforeItWritesWhereTheTrueDateCouldNotBePutBack) {
  using namespace std::chrono;
  FakeHostReport host(local_days{year{2100} / 3 / 1} + hours{12});
  testing::FakeHostDevices& devices = host.devices;
  const HostReportMachine machine = host.Machine();
  try {
    RunHostReport(machine);
    ADD_FAILURE() << "the report ran";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string{error.what()}.find("1980-2099"), std::string::npos) << error.what();
  }
  EXPECT_EQ(devices.rtcSets, 0);
  EXPECT_TRUE(devices.portWrites.empty());
}

// Real time for a report over the fake computer: every reading finds two
// seconds passed on the computer's own clock, so that a row's waits are over
// as soon as they begin.
class HurriedTime final : public TimeSource {
 public:
  explicit HurriedTime(VirtualTimeSource& time) : time_(time) {}
  std::chrono::nanoseconds now() const override {
    time_.advance(std::chrono::seconds{2});
    return time_.now();
  }

 private:
  VirtualTimeSource& time_;
};

// The host report over a fake computer of short rows: it says up front how
// many rows run and about how long they take on real time, then tells each
// row that ran as it finishes, and none that was not run.
TEST(HostReportProgress, SaysTheRowsAndTheirTimeUpFrontThenEachRowRun) {
  using namespace std::chrono;
  VirtualTimeSource time;
  auto owned =
      std::make_unique<testing::FakeHostDevices>(time, local_days{year{2026} / 6 / 15} + hours{12});
  testing::FakeHostDevices& devices = *owned;
  HostPc pc(std::move(owned), false);
  const HurriedTime realTime(time);
  const HostReportMachine machine{.pc = pc,
                                  .realTime = realTime,
                                  .localNow = [&devices] { return devices.localNow(); },
                                  .systemClockWritable = false,
                                  .summary = {.name = "host", .description = "ACME", .traits = {}},
                                  .rtcScale = "local",
                                  .rtcScaleFrom = "rtc-scale=local",
                                  .testRefusal = [&pc] { return pc.TestRefusal(); },
                                  .putTrueTimeOnRtc = [&pc] { return pc.PutTrueTimeOnRtc(); }};
  HeardProgress heard;
  const Report report = RunHostReport(machine, &heard);
  ASSERT_EQ(report.profiles.size(), 1u);
  const ProfileReport& host = report.profiles.front();
  std::vector<std::string> run;
  int notRun = 0;
  for (const ReportRow& row : host.rows) {
    if (row.notRun) {
      ++notRun;
    } else {
      run.push_back(host.RowId(row));
    }
  }
  ASSERT_EQ(heard.plans.size(), 1u);
  const RunPlan& plan = heard.plans.front();
  EXPECT_EQ(plan.rows, static_cast<int>(run.size()));
  EXPECT_EQ(plan.notRun, notRun);
  EXPECT_GT(plan.notRun, 0) << "Change DOS Date on: a read-only system clock";
  EXPECT_EQ(plan.realTime, plan.rows * PowerOnRowTime());
  EXPECT_EQ(heard.rows, run);

  // As the standard error shows it off a terminal: the plan, a line per row.
  std::ostringstream out;
  {
    ProgressLines lines(out, std::nullopt);
    lines.Starting(plan);
    for (const ReportRow& row : host.rows) {
      if (!row.notRun) lines.RowDone("host", row);
    }
  }
  const std::string told = out.str();
  EXPECT_EQ(static_cast<int>(std::ranges::count(told, '\n')), plan.rows + 1);
  EXPECT_TRUE(told.starts_with("kronvel-report: " + std::to_string(plan.rows) +
                               " rows to run on real time, about 7 minutes; " +
                               std::to_string(plan.notRun) + " more not run here\n"))
      << told;
}

}  // namespace
}  // namespace kronvel::report
