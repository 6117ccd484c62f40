// SPDX-License-Identifier: MIT
// The text table, the JSON document and the web page of a real report: the
// table's columns line up and no line is too long, the document carries each
// row's values as the model has them, and the page is well-formed,
// self-contained and complete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/formats/report_formats.h"
#include "report/formats/text_table.h"
#include "report/runs/report_machines.h"
#include "report/runs/report_run.h"
#include "report/verdicts/profile_verdict.h"

namespace kronvel::report {
namespace {

// The report is run on the first call and kept for the life of the process, so the tests that use
// it share one run and must not change it. The order of the profiles counts: tests take front() or
// profiles[0] for "at". Both lookups are dereferenced directly, so both names must be known
// machines.
const Report& TwoProfiles() {
  static const Report report =
      RunReport({*FindReportMachine("at"), *FindReportMachine("year-range")});
  return report;
}

// Every profile: the widest text, and rows with a check not made but no fail.
const Report& AllProfiles() {
  // Built once, on the first call. A test that needs another row takes a copy of the report and
  // adds to that, as the one on grid cells does; a change made here would reach whichever tests
  // ran later.
  static const Report report = RunReport(AllReportMachines());
  return report;
}

// The expected number of failing rows, counted from the model with the row's own Failed(). The
// text table, the JSON document and the page are each held against it, so the three agree with one
// another as well.
size_t FailedRows(const Report& report) {
  size_t failed = 0;
  for (const ProfileReport& profile : report.profiles) {
    failed += static_cast<size_t>(std::ranges::count_if(profile.rows, &ReportRow::Failed));
  }
  return failed;
}

// getline drops each line break and gives no extra line for one at the very end, while an empty
// line inside stays as an empty string: "a\n\nb\n" gives "a", "" and "b". The tests rely on that,
// as an empty line is how they find the end of the wide table.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where each title of a header starts: titles are two or more spaces apart.
std::map<std::string, size_t> ColumnStarts(const std::string& header) {
  // In "kind    test  DOS" the first gap is found at 4 and the next title at 8, then a gap at 12
  // and a title at 14, which gives kind 0, test 8, DOS 14. A title with a single space in it stays
  // whole.
  std::map<std::string, size_t> starts;
  size_t at = 0;
  while (at < header.size()) {
    const size_t end = header.find("  ", at);
    // For the last title end is npos, and substr cuts the resulting huge length down to what is
    // left of the header.
    starts[header.substr(at, end - at)] = at;
    if (end == std::string::npos) break;
    // Blanks at the end of the header make this npos, which is past any size and so ends the loop.
    at = header.find_first_not_of(' ', end);
  }
  return starts;
}

TEST(ReportFormatsTest, TheTextTableHasEveryColumnStartingAtItsTitle) {
  const std::vector<std::string> lines = Lines(TextReport(TwoProfiles()));
  // The space after the word belongs to the match: it is the first column's title followed by its
  // padding, which tells the header from a line where the word merely begins something longer.
  const auto header =
      std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("profile "); });
  ASSERT_NE(header, lines.end());
  const std::map<std::string, size_t> columns = ColumnStarts(*header);
  // The columns that every row fills.
  std::vector<size_t> starts;
  for (const char* title : {"kind", "test", "DOS", "RTC", "BIOS", "Restore"}) {
    // Asserted before the lookup, since at() would throw on a missing title and end the test
    // without naming it.
    ASSERT_TRUE(columns.contains(title)) << title;
    starts.push_back(columns.at(title));
  }
  size_t rows = 0;
  // The wide table has no empty line inside it, so the first one ends it.
  for (auto line = header + 1; line != lines.end() && !line->empty(); ++line) {
    SCOPED_TRACE(*line);
    if (line->starts_with("    ")) continue;  // a failing row's reason, under it
    ++rows;
    for (size_t start : starts) {
      ASSERT_GT(line->size(), start);
      // Two blanks before the title's position and a character on it pin the cell to its column: a
      // value running over from the left would fill the blanks, one set too far right would leave
      // the position empty. start - 2 cannot wrap, since the header begins with "profile " and
      // none of the listed titles is that first one.
      EXPECT_EQ(line->substr(start - 2, 2), "  ");
      EXPECT_NE((*line)[start], ' ');
    }
    EXPECT_NE(line->back(), ' ');
  }
  // The product takes every profile to have as many rows as the first. Without this count a table
  // that stopped early, or had no rows, would pass the checks in the loop.
  EXPECT_EQ(rows, TwoProfiles().profiles.size() * TwoProfiles().profiles.front().rows.size());
}

TEST(ReportFormatsTest, TheSummaryCountsEveryCheckOfEveryRow) {
  const Report& report = TwoProfiles();
  const Tallies all = CountVerdicts(report);
  const int rows = static_cast<int>(report.profiles.size() * report.profiles.front().rows.size());
  // Checks that were not made count too, so each tally must add up to the number of rows, with no
  // row left out or counted twice.
  for (const Tally& tally : all) EXPECT_EQ(tally.pass + tally.fail + tally.notChecked, rows);
  EXPECT_THAT(TextReport(report), ::testing::HasSubstr(" rows failed\n"));
}

// Elements that would fetch, run or embed something.
const QSet<QString> kForbiddenElements{"script", "link",  "img",   "iframe", "object", "embed",
                                       "base",   "frame", "audio", "video",  "source", "form"};

TEST(ReportFormatsTest, ThePageIsWellFormedAndNeedsNothingFromOutside) {
  const Report& report = TwoProfiles();
  const QString page = QString::fromStdString(HtmlReport(report));
  ASSERT_TRUE(page.startsWith("<!DOCTYPE html>"));

  // Reading the page as XML is stricter than HTML asks: an element left open, as a bare br would
  // be, is an error here. Ids and links are only gathered on the way and compared after the loop,
  // because a link may come before the row it points to.
  QXmlStreamReader xml(page);
  QSet<QString> ids;
  QStringList links;
  int gridCells = 0;
  int depthInGrid = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString name = xml.name().toString();
      const QXmlStreamAttributes attributes = xml.attributes();
      EXPECT_FALSE(kForbiddenElements.contains(name)) << name.toStdString();
      EXPECT_FALSE(attributes.hasAttribute("src"));
      EXPECT_FALSE(attributes.hasAttribute("style")) << "all style in the page's own sheet";
      for (const QXmlStreamAttribute& attribute : attributes) {
        // Handler attributes such as onclick and onload share this prefix, so one test covers them
        // without a list.
        EXPECT_FALSE(attribute.name().startsWith(u"on")) << "no script in handlers";
      }
      if (attributes.hasAttribute("id")) ids.insert(attributes.value("id").toString());
      if (attributes.hasAttribute("href")) links << attributes.value("href").toString();
      if (name == "style") {
        // This moves the reader on to the end tag of style, which the next readNext() passes, so
        // the end branch below never sees it. The depth count stays right because the style sheet
        // stands outside the grid. The name and the attributes were copied before the reader
        // moved.
        const QString sheet = xml.readElementText();
        EXPECT_FALSE(sheet.contains("url(")) << "nothing fetched by the style sheet";
        EXPECT_FALSE(sheet.contains("@import"));
      }
      // depthInGrid is 0 outside the grid, 1 at its table tag, one more for each element opened
      // inside and one less for each closed. A table, tr and td give 1, 2, 3, and their end tags
      // lead back through 2 and 1 to 0, where cells of other tables are no longer counted.
      if (name == "table" && attributes.value("class") == u"grid")
        depthInGrid = 1;
      else if (depthInGrid > 0)
        ++depthInGrid;
      // Only td is a result; the names of profiles and tests are in th cells and have no verdict
      // class.
      if (depthInGrid > 0 && name == "td") {
        ++gridCells;
        const QString cls = attributes.value("class").toString();
        EXPECT_TRUE(cls == u"pass" || cls == u"fail" || cls == u"not-checked") << cls.toStdString();
        EXPECT_FALSE(attributes.value("title").isEmpty()) << "details on hover";
      }
    } else if (xml.isEndElement() && depthInGrid > 0) {
      --depthInGrid;
    }
  }
  // atEnd() is true after a parse error as well, so a broken page would just end the loop early.
  // The error has to be asked for before the counts below mean anything.
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                               << xml.lineNumber();

  // The grid has one cell for each test on each profile, again taking the profiles to have equally
  // many rows.
  EXPECT_EQ(gridCells,
            static_cast<int>(report.profiles.size() * report.profiles.front().rows.size()));
  // Without a single link the loop below would check nothing and pass.
  ASSERT_FALSE(links.isEmpty());
  for (const QString& link : links) {
    EXPECT_TRUE(link.startsWith(u'#')) << "only links within the page: " << link.toStdString();
    EXPECT_TRUE(ids.contains(link.mid(1))) << "a link to a row below: " << link.toStdString();
  }
}

ReportSettings FailuresOnly() {
  ReportSettings settings;
  settings.failuresOnly = true;
  return settings;
}

TEST(ReportFormatsTest, NoTextLineIsWiderThanTheLimit) {
  // No width is given to TextReport, so it is the default width that is held to kTextWidth here.
  // Sizes are in bytes, so a character outside ASCII would count for more than one column.
  for (const ReportSettings& settings : {ReportSettings{}, FailuresOnly()}) {
    for (const std::string& line : Lines(TextReport(AllProfiles(), settings))) {
      EXPECT_LE(line.size(), kTextWidth) << line;
    }
  }
}

// Words broken over lines read as one line again: every line break and the
// indent after it as one space (a word cut in two would read as two).
std::string Unwrapped(const std::string& text) {
  // At least one space must follow the line break, so only indented further lines are joined: "
  // title:   one two\n           three" becomes "  title:   one two three", while a break before
  // an unindented line stays. Texts that begin a line of their own at the margin are therefore not
  // run together with the one above.
  static const QRegularExpression kBreak("\\n +");
  return QString::fromStdString(text).replace(kBreak, " ").toStdString();
}

constexpr std::size_t kWidths[] = {80, 100, 120, kTextWidth};

// At every width no line is too long, and nothing is cut inside a word: each
// verdict and each reason reads whole once its lines are joined again.
TEST(ReportFormatsTest, TheTextFitsItsWidthWithEveryWordWhole) {
  const Report& report = AllProfiles();
  for (const std::size_t width : kWidths) {
    SCOPED_TRACE(width);
    ReportSettings summary;
    summary.summaryOnly = true;
    // The three settings take different paths: all rows, failing rows, and no rows at all. The
    // verdicts are expected in each of them, the reasons only for rows that the setting keeps.
    for (const ReportSettings& settings : {ReportSettings{}, FailuresOnly(), summary}) {
      const std::string text = TextReport(report, settings, width);
      for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), width) << line;
      // The model's texts are looked for in the joined form, since in the text itself a long
      // reason may be spread over several lines and would not be found as one string.
      const std::string joined = Unwrapped(text);
      for (const ProfileReport& profile : report.profiles) {
        for (const TopicVerdict& verdict : VerdictsOf(profile)) {
          EXPECT_NE(joined.find(verdict.title + ": "), std::string::npos) << verdict.title;
          for (const std::string& line : VerdictLines(verdict)) {
            // The space in front makes the match start at the beginning of a word, whether that
            // space was an indent or a joined line break.
            EXPECT_NE(joined.find(" " + line), std::string::npos) << line;
          }
        }
        if (settings.summaryOnly) continue;
        for (const ReportRow& row : profile.rows) {
          // A row without a fail is left out here even if it has a reason, such as a check that
          // could not be judged, so its reason must not be expected.
          if (settings.failuresOnly && !row.Failed()) continue;
          for (const std::string& reason : ReasonLines(row)) {
            EXPECT_NE(joined.find(" " + reason), std::string::npos) << reason;
          }
        }
      }
    }
  }
}

// The verdict of a check as a narrow table shows it.
std::string VerdictShown(const CheckResult& result) {
  if (result.verdict == Verdict::kPass) return "pass";
  if (result.verdict == Verdict::kFail) return "FAIL";
  // A check not made is "-" when it has no value to show; with a value it was shown but not
  // judged, and the word says so.
  return result.shown.empty() ? "-" : kNotCheckedWord;
}

// At 80 columns the table leaves out the values, never a verdict: every row
// has each check's verdict under its title, in the order of the model, under
// its profile's and kind's heading.
TEST(ReportFormatsTest, ANarrowTableShowsEveryChecksVerdict) {
  const Report& report = AllProfiles();
  const std::vector<std::string> lines = Lines(TextReport(report, {}, 80));
  // The narrow header starts with the test, because the profile and the kind have moved from
  // columns to heading lines.
  const auto header =
      std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("test "); });
  ASSERT_NE(header, lines.end());
  std::map<std::string, size_t> columns = ColumnStarts(*header);
  // The rows of all profiles in one list, in the order of the model, so that one running index can
  // follow the printed lines. The pointers stay valid because the report they point into is a
  // static that is not changed.
  std::vector<std::pair<const ProfileReport*, const ReportRow*>> rows;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) rows.emplace_back(&profile, &row);
  }
  size_t next = 0;
  std::string heading;
  // Unlike the wide table this one has empty lines inside, between its groups, so its end is the
  // line of counts that starts with "Checks ".
  for (auto line = header + 1; line != lines.end() && !line->starts_with("Checks "); ++line) {
    if (line->empty() || line->starts_with("    ")) continue;  // a gap, or a row's reason
    // A row has at least one gap of two spaces between its columns and a heading has none. The
    // indented lines must be sorted out first: they begin with spaces and would otherwise be taken
    // for rows.
    if (line->find("  ") == std::string::npos) {               // a profile's kind of test
      heading = *line;
      continue;
    }
    // Guards the index in the next line: a table with more rows than the model stops the test
    // here.
    ASSERT_LT(next, rows.size()) << *line;
    const auto [profile, row] = rows[next++];
    SCOPED_TRACE(*line);
    EXPECT_EQ(heading, profile->profile.name + ", " + std::string(TestKindKey(row->kind)));
    EXPECT_TRUE(line->starts_with(row->test + " "));
    for (Check check : kChecks) {
      const std::string title(CheckTitle(check));
      ASSERT_TRUE(columns.contains(title)) << title;
      // substr throws if the line ends before the column, so each row must reach as far as the
      // last check. The cell is not cut at its right edge, which is why only its start is
      // compared.
      const std::string cell = line->substr(columns.at(title));
      EXPECT_TRUE(cell.starts_with(VerdictShown((*row)[check]))) << title;
    }
  }
  // The loop catches surplus and misplaced rows; this catches missing ones.
  EXPECT_EQ(next, rows.size());
}

// A check that was not made has one name in every format.
TEST(ReportFormatsTest, ACheckNotMadeHasOneNameInEveryFormat) {
  const Report& report = TwoProfiles();
  const std::string text = TextReport(report);
  const std::string narrow = TextReport(report, {}, 80);
  const std::string page = HtmlReport(report);
  for (const std::string* format : {&text, &narrow, &page}) {
    // The word must really occur, so these two profiles need a check that was not made but has
    // something to show. The other spelling is looked for in the whole output, not just in table
    // cells.
    EXPECT_NE(format->find(kNotCheckedWord), std::string::npos);
    EXPECT_EQ(format->find("n/a"), std::string::npos);
  }
}

// A long line is broken between words, its further lines indented, and
// nothing is lost: the spaces inside a line stay as they were.
TEST(ReportFormatsTest, ALongLineIsBrokenBetweenWords) {
  const std::string text = "title:   one two three four five six seven";
  // The numbers are the first indent, the indent of further lines, and the width. The first line
  // is 2 + 16 = 18 long, and " three" would make it 24. On the second, 11 + 5 = 16, and " four"
  // would make 21. The last two are 11 + 9 = 20 each, so a line may be exactly as long as the
  // width. The three spaces after the colon survive.
  const std::string wrapped = Wrapped(text, 2, 11, 20);
  EXPECT_EQ(wrapped,
            "  title:   one two\n"
            "           three\n"
            "           four five\n"
            "           six seven\n");
  // A text that fits gets the first indent and a line break; the second indent plays no part.
  EXPECT_EQ(Wrapped("short", 4, 6, 20), "    short\n");
}

// The classic AT off over the change of century: each clock's reason on a
// line of its own under the row, with the true value; a passing row has none.
TEST(ReportFormatsTest, AFailingRowsReasonsStandUnderItWithTheTrueValue) {
  const std::vector<std::string> lines = Lines(TextReport(TwoProfiles()));
  // The row is found by its profile, kind and test, the last two with spaces around them so that
  // they match whole cells and not parts of a longer name.
  const auto row = std::ranges::find_if(lines, [](const std::string& l) {
    return l.starts_with("at ") && l.find(" power-off ") != std::string::npos &&
           l.find(" 1999-12-31 ") != std::string::npos;
  });
  ASSERT_NE(row, lines.end());
  EXPECT_EQ(row->find("century"), std::string::npos) << "the reasons are not on the row's line";
  // The row, its three reasons and one more line, so that row[1] to row[3] and the search for the
  // next row stay inside the vector.
  ASSERT_GE(lines.end() - row, 5);
  // The reasons come in the order DOS, RTC, BIOS. DOS differs from the other two, so there are two
  // dates shown and no two of the lines can be merged without failing here.
  EXPECT_THAT(row[1],
              ::testing::StartsWith("    DOS shows 1980-01-04, true 2000-01-01 00:00:50: "));
  EXPECT_THAT(row[2],
              ::testing::StartsWith("    RTC shows 1900-01-01, true 2000-01-01 00:00:50: "));
  EXPECT_THAT(row[3],
              ::testing::StartsWith("    BIOS shows 1900-01-01, true 2000-01-01 00:00:50: "));
  // The first line that is not indented is the next row. An empty line would stop the search as
  // well and then fail the check below, so the failing row must not be the last of the table.
  const auto next =
      std::find_if(row + 1, lines.end(), [](const std::string& l) { return !l.starts_with(' '); });
  ASSERT_NE(next, lines.end());
  EXPECT_THAT(*next, ::testing::StartsWith("at ")) << "the next row, a pass, has no reason";
}

// A failed check made from its texts alone. The code, the readings and the parts keep their
// defaults, so what ReasonLines puts together has to come from the verdict and these three
// strings.
CheckResult Failed(const char* shown, const char* expected, const char* reason) {
  CheckResult result;
  result.verdict = Verdict::kFail;
  result.shown = shown;
  result.expected = expected;
  result.reason = reason;
  return result;
}

struct ReasonCase {
  const char* name;
  std::vector<std::pair<Check, CheckResult>> checks;  // the others pass
  std::vector<std::string> lines;
};

// Two checks share a line when both the reason after the clock's name and the true value are the
// same: RTC and BIOS with "window" and one true time give "RTC and BIOS show ...". A different
// reason, or the same reason with another true value, keeps them apart. The true value goes in
// before the colon, except where the reason does not begin with the clock itself, as after
// Restore; that text is left as it is.
TEST(ReportFormatsTest, AReasonIsSaidOnceForTheClocksItConcerns) {
  constexpr const char* kNow = "2100-01-01 00:00:50";
  // Only the reason is set, with no value shown or expected, so the line must come out as the
  // reason alone, with no true value added.
  CheckResult unjudged;
  unjudged.reason = "DOS not judged: no DOS holds 2100-01-01";
  const ReasonCase cases[] = {
      {.name = "two clocks, one reason",
       .checks = {{Check::kRtc,
                   Failed("2000-01-01 00:00:50", kNow, "RTC shows 2000-01-01: window")},
                  {Check::kBios,
                   Failed("2000-01-01 00:00:50", kNow, "BIOS shows 2000-01-01: window")}},
       .lines = {"RTC and BIOS show 2000-01-01, true 2100-01-01 00:00:50: window"}},
      {.name = "two clocks, two reasons",
       .checks = {{Check::kRtc, Failed("2000-01-01 00:00:50", kNow, "RTC shows 2000-01-01: a")},
                  {Check::kBios, Failed("2000-01-01 00:00:50", kNow, "BIOS shows 2000-01-01: b")}},
       .lines = {"RTC shows 2000-01-01, true 2100-01-01 00:00:50: a",
                 "BIOS shows 2000-01-01, true 2100-01-01 00:00:50: b"}},
      {.name = "one reason, two true values",
       .checks = {{Check::kDos,
                   Failed("1980-01-04", "2000-01-01 00:00:50", "DOS shows 1980-01-04: a")},
                  {Check::kRtc, Failed("1980-01-04", kNow, "RTC shows 1980-01-04: a")}},
       .lines = {"DOS shows 1980-01-04, true 2000-01-01 00:00:50: a",
                 "RTC shows 1980-01-04, true 2100-01-01 00:00:50: a"}},
      {.name = "a check not judged, beside a fail",
       .checks = {{Check::kDos, unjudged},
                  {Check::kRtc, Failed("2000-01-01 00:00:50", kNow, "RTC shows 2000-01-01: a")}},
       .lines = {"DOS not judged: no DOS holds 2100-01-01",
                 "RTC shows 2000-01-01, true 2100-01-01 00:00:50: a"}},
      {.name = "a reason that names its own clocks",
       .checks = {{Check::kRestore, Failed("DOS 1980-01-04", "DOS 2000-01-01",
                                           "after Restore DOS shows 1980-01-04: a")}},
       .lines = {"after Restore DOS shows 1980-01-04: a"}},
      {.name = "only passes", .checks = {}, .lines = {}},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReportRow row;
    // The order of these steps matters: first every check passes, then Restore is set to not made,
    // and last the case puts in its own results, which may include Restore.
    for (CheckResult& result : row.checks) result.verdict = Verdict::kPass;
    row[Check::kRestore].verdict = Verdict::kNotChecked;
    for (const auto& [check, result] : c.checks) row[check] = result;
    // The vectors are compared whole, so the order of the lines counts, and a row of passes must
    // give no line at all.
    EXPECT_EQ(ReasonLines(row), c.lines);
  }
}

// A function that returns a value cannot use ASSERT, so a parse error is only recorded. The caller
// then gets an empty object and goes on to fail its own checks.
QJsonObject ParsedJson(const std::string& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  return document.object();
}

void ExpectReading(const QJsonValue& value, const std::optional<ClockReading>& reading,
                   bool hundredths) {
  // A clock without a reading must not be an object in the document. The ASSERT leaves just this
  // helper; the test goes on with its next value.
  ASSERT_EQ(value.isObject(), reading.has_value());
  if (!reading) return;
  const QJsonObject object = value.toObject();
  EXPECT_EQ(object["year"].toInt(), reading->year);
  EXPECT_EQ(object["month"].toInt(), reading->month);
  EXPECT_EQ(object["day"].toInt(), reading->day);
  EXPECT_EQ(object["hour"].toInt(), reading->hour);
  EXPECT_EQ(object["minute"].toInt(), reading->minute);
  EXPECT_EQ(object["second"].toInt(), reading->second);
  // The field is there only for a check read to hundredths. For the others it must be absent,
  // since a 0 would claim a precision the reading does not have.
  EXPECT_EQ(object.contains("hundredths"), hundredths);
  if (hundredths) {
    EXPECT_EQ(object["hundredths"].toInt(), reading->hundredths);
  }
}

// Compares one check and then, through itself, the parts it is made of. The recursion ends at a
// check without parts, for which a missing "clocks" reads as an empty object of size 0.
void ExpectCheck(const QJsonObject& json, const CheckResult& result) {
  EXPECT_EQ(json["verdict"].toString().toStdString(), VerdictKey(result.verdict));
  EXPECT_EQ(json["shown"].toString().toStdString(), result.shown);
  ExpectReading(json["shownAt"], result.shownAt, result.toHundredths);
  ExpectReading(json["expectedAt"], result.expectedAt, result.toHundredths);
  EXPECT_EQ(json["reason"].toString().toStdString(), result.reason);
  // Beside every reason its code, null while it has none.
  EXPECT_EQ(json.contains("reasonCode"), !result.reason.empty());
  if (!result.reason.empty() && result.reasonCode.empty()) {
    EXPECT_TRUE(json["reasonCode"].isNull());
  }
  EXPECT_EQ(json["clocks"].toObject().size(), static_cast<qsizetype>(result.parts.size()));
  for (size_t i = 0; i < result.parts.size(); ++i) {
    // The i-th part is looked up under the key of kRestoreParts[i], so the parts must stand in the
    // order of that array.
    ExpectCheck(json["clocks"][QString::fromUtf8(CheckKey(kRestoreParts[i]))].toObject(),
                result.parts[i]);
  }
}

// Each row as the model has it: its id, its options each under its own name,
// every check's values field by field, and Restore's DOS and RTC apart.
TEST(ReportFormatsTest, TheJsonDocumentCarriesEachRowAsItIs) {
  const Report& report = TwoProfiles();
  const QJsonObject document = ParsedJson(JsonReport(report));
  QSet<QString> ids;
  // Counts the rows whose two options differ. Where both are on or both off, a document with the
  // two fields swapped would look the same, so only these rows prove that each has its own name.
  int optionsApart = 0;
  for (size_t p = 0; p < report.profiles.size(); ++p) {
    const ProfileReport& profile = report.profiles[p];
    const QJsonObject json = document["profiles"][static_cast<qsizetype>(p)].toObject();
    const QJsonArray rows = json["rows"].toArray();
    // The sizes are settled before the loop, because model and document are then walked by the
    // same index.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(profile.rows.size()));
    EXPECT_EQ(json["rowCount"].toInt(), rows.size());
    EXPECT_EQ(json["failedRows"].toInt(), std::ranges::count_if(profile.rows, &ReportRow::Failed));
    for (size_t i = 0; i < profile.rows.size(); ++i) {
      const ReportRow& row = profile.rows[i];
      const QJsonObject jsonRow = rows[static_cast<qsizetype>(i)].toObject();
      SCOPED_TRACE(profile.RowId(row));
      const QString id = jsonRow["id"].toString();
      EXPECT_EQ(id.toStdString(), profile.RowId(row));
      // The set spans both profiles, so an id has to be unique in the whole document. Its size is
      // compared with the document's row count at the end.
      EXPECT_FALSE(ids.contains(id)) << "an id names one row";
      ids.insert(id);
      // A row to which an option does not apply lacks the field altogether, which is different
      // from having it false.
      EXPECT_EQ(jsonRow.contains("changeDosDate"), row.changeDosDate.has_value());
      EXPECT_EQ(jsonRow.contains("year2000Correction"), row.year2000Correction.has_value());
      if (row.changeDosDate && row.year2000Correction) {
        EXPECT_EQ(jsonRow["changeDosDate"].toBool(), *row.changeDosDate);
        EXPECT_EQ(jsonRow["year2000Correction"].toBool(), *row.year2000Correction);
        optionsApart += *row.changeDosDate != *row.year2000Correction;
      }
      for (Check check : kChecks) {
        SCOPED_TRACE(CheckKey(check));
        ExpectCheck(jsonRow["checks"][QString::fromUtf8(CheckKey(check))].toObject(), row[check]);
      }
    }
  }
  EXPECT_GT(optionsApart, 0) << "rows whose two options differ were checked";
  EXPECT_EQ(document["rowCount"].toInt(), ids.size());
}

// A row's id comes from what it is, never from where it stands.
TEST(ReportFormatsTest, ARowsIdNamesItsKindTestAndOptions) {
  const ProfileReport& at = TwoProfiles().profiles.front();
  std::vector<std::string> ids;
  for (const ReportRow& row : at.rows) ids.push_back(at.RowId(row));
  // Rows with options carry them as two further parts after kind and test; the power-off,
  // retention and leap-day rows end with the test. A changed id would break whoever refers to a
  // row by it, so these are written out in full.
  for (const char* id :
       {"at/power-on/1999-2000/dos-date-on/y2k-off",
        "at/power-on/2000-leap-year/dos-date-off/y2k-on", "at/power-off/1999-12-31",
        "at/retention/2000-03-15", "at/leap-day/2001-02-29"}) {
    EXPECT_THAT(ids, ::testing::Contains(id));
  }
}

// The document reads as the other formats do: what was run, the counts,
// then each profile's verdicts before its rows.
TEST(ReportFormatsTest, TheJsonDocumentGivesEachProfilesVerdictsBeforeItsRows) {
  const std::string json = JsonReport(TwoProfiles());
  const std::vector<std::string> lines = Lines(json);
  std::vector<std::string> top;
  std::vector<std::string> profile;
  for (const std::string& line : lines) {
    // The order is read from the text, because QJsonObject keeps its keys sorted and would lose
    // the order in which they were written.
    static const QRegularExpression kField(R"re(^( +)"(\w+)": )re");
    const QRegularExpressionMatch match = kField.match(QString::fromStdString(line));
    if (!match.hasMatch()) continue;
    // The indent tells the level: 4 spaces for a field of the document, 12 for a field of an
    // object in one of its arrays. The name of the last field seen at 4 tells which array that is,
    // and taking eight names keeps the fields of the first profile and leaves out those of the
    // next.
    const auto depth = match.captured(1).size();
    const std::string name = match.captured(2).toStdString();
    if (depth == 4) top.push_back(name);
    // The first profile's fields, after the document's own.
    if (depth == 12 && top.back() == "profiles" && profile.size() < 8) profile.push_back(name);
  }
  EXPECT_EQ(top.front(), "format");
  EXPECT_EQ(top.back(), "profiles");
  EXPECT_EQ(profile, (std::vector<std::string>{"name", "description", "traits", "verdicts",
                                               "failedRows", "rowCount", "summary", "rows"}));
  EXPECT_FALSE(ParsedJson(json).isEmpty()) << "a document JSON readers take";
}

// The verdicts in words at the top of every format, before any row.
TEST(ReportFormatsTest, EveryFormatStartsWithTheVerdicts) {
  const Report& report = TwoProfiles();
  const std::string text = TextReport(report);
  // The line break at the start ties the match to the beginning of a line. Its position must lie
  // between the profile's heading and the header of the table.
  const size_t verdict =
      text.find("\n  the change to 2000 with the power off:  FAILS: at the next boot");
  ASSERT_NE(verdict, std::string::npos) << text.substr(0, 2000);
  EXPECT_LT(text.find("at: classic AT"), verdict);
  EXPECT_LT(verdict, text.find("\nprofile "));

  const QJsonObject document = ParsedJson(JsonReport(report));
  const QJsonArray verdicts = document["profiles"][0]["verdicts"].toArray();
  const std::vector<TopicVerdict> expected = VerdictsOf(report.profiles.front());
  ASSERT_EQ(verdicts.size(), static_cast<qsizetype>(expected.size()));
  // The verdicts are compared index by index, so the document must keep the order in which
  // VerdictsOf gives them.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(verdicts[static_cast<qsizetype>(i)]["key"].toString().toStdString(), expected[i].key);
    EXPECT_EQ(verdicts[static_cast<qsizetype>(i)]["survives"].toBool(), expected[i].survives);
    EXPECT_EQ(verdicts[static_cast<qsizetype>(i)]["text"].toString().toStdString(),
              VerdictText(expected[i]));
  }

  const std::string page = HtmlReport(report);
  const size_t table = page.find("<table class=\"verdicts\">");
  ASSERT_NE(table, std::string::npos);
  EXPECT_LT(table, page.find("<table class=\"grid\">"));
  EXPECT_LT(page.find("classic AT: nothing repaired"), page.find("<table class=\"grid\">"));
}

TEST(ReportFormatsTest, FailuresKeepOnlyTheFailingRowsInEveryFormat) {
  const Report& report = TwoProfiles();
  const size_t failed = FailedRows(report);
  // With no failing row the three filtered formats would be empty and the loops over them would
  // prove nothing.
  ASSERT_GT(failed, 0u);

  const std::vector<std::string> lines = Lines(TextReport(report, FailuresOnly()));
  const auto header =
      std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("profile "); });
  ASSERT_NE(header, lines.end());
  size_t rows = 0;
  for (auto line = header + 1; line != lines.end() && !line->empty(); ++line) {
    // Reasons are skipped before counting, as a failing row may have several of them under it.
    if (line->starts_with("    ")) continue;
    ++rows;
    EXPECT_NE(line->find("FAIL"), std::string::npos) << *line;
  }
  EXPECT_EQ(rows, failed);

  const QJsonObject document = ParsedJson(JsonReport(report, FailuresOnly()));
  size_t jsonRows = 0;
  for (const QJsonValue& profile : document["profiles"].toArray()) {
    for (const QJsonValue& row : profile["rows"].toArray()) {
      ++jsonRows;
      EXPECT_TRUE(row["failed"].toBool()) << row["id"].toString().toStdString();
    }
  }
  EXPECT_EQ(jsonRows, failed);
  // The filter drops only passing rows, so the count of failures is the same as without it, while
  // the row count just below stays that of the full report.
  EXPECT_EQ(document["failedRows"].toInt(), static_cast<int>(failed));
  EXPECT_EQ(document["rowCount"].toInt(),
            static_cast<int>(report.profiles.size() * report.profiles.front().rows.size()))
      << "the counts are of every row";
  EXPECT_EQ(document["profiles"][0]["verdicts"],
            ParsedJson(JsonReport(report))["profiles"][0]["verdicts"])
      << "the verdicts are of every row";

  const QString page = QString::fromStdString(HtmlReport(report, FailuresOnly()));
  QXmlStreamReader xml(page);
  size_t detailRows = 0;
  while (!xml.atEnd()) {
    // The rows of the detail tables are the tr elements with an id. Those whose id starts with
    // "verdicts-" are left out, since they stand for a profile's verdicts and stay whatever the
    // filter drops.
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"tr" &&
        xml.attributes().hasAttribute("id") &&
        !xml.attributes().value("id").startsWith(u"verdicts-")) {
      ++detailRows;
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(detailRows, failed);
}

// The text of the page's elements, with the classes of the elements around it.
struct PageText {
  QString text;
  QStringList classes;  // innermost last
  // Runs in step with classes: both have one entry for each open element, so the same index means
  // the same element.
  QStringList elements;
  QString title;  // the title attribute of the nearest element that has one
  QString href;   // the link it is in
};

// Keeps four stacks that grow at each start tag and shrink at each end tag, and copies them for
// each piece of text. Text that is only white space is dropped, so neighbours in the result are
// neighbours on the page, which the test of the row counts uses.
std::vector<PageText> TextsOf(const QString& page) {
  std::vector<PageText> texts;
  QXmlStreamReader xml(page);
  QStringList classes;
  QStringList elements;
  QStringList titles;
  QStringList hrefs;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      // An element without a class puts an empty string on the stack, so that its end tag has
      // something to remove and the stacks stay equally long.
      classes << xml.attributes().value("class").toString();
      elements << xml.name().toString();
      // Without a title of its own an element takes over that of its parent, and the links below
      // do the same: text in a span inside a link still has the link's href.
      titles << (xml.attributes().hasAttribute("title") ? xml.attributes().value("title").toString()
                                                        : (titles.isEmpty() ? "" : titles.back()));
      hrefs << (xml.attributes().hasAttribute("href") ? xml.attributes().value("href").toString()
                                                      : (hrefs.isEmpty() ? "" : hrefs.back()));
    } else if (xml.isEndElement()) {
      classes.removeLast();
      elements.removeLast();
      titles.removeLast();
      hrefs.removeLast();
    } else if (xml.isCharacters() && !xml.isWhitespace()) {
      texts.push_back({xml.text().toString(), classes, elements, titles.back(), hrefs.back()});
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return texts;
}

// A grid cell names the checks that failed, never one that was not made; a
// row with a check that could not be judged and no fail has a colour and
// words of its own, which the legend explains.
TEST(ReportFormatsTest, AGridCellNamesOnlyTheChecksThatFailed) {
  // A copy, because a row is added to it below and the shared report must stay as it is.
  Report report = AllProfiles();
  // No profile's RTC gets through 2100 right, so a row of a machine whose
  // DOS was not judged past 2099 and whose other clocks were right is made
  // from the first one whose DOS was not judged.
  ReportRow unjudgedDos;
  for (const ReportRow& row : report.profiles.front().rows) {
    // The loop does not stop at a match, so the last such row is the one that is copied.
    if (Unjudged(row[Check::kDos])) unjudgedDos = row;
  }
  ASSERT_TRUE(Unjudged(unjudgedDos[Check::kDos]));
  for (Check clock : {Check::kRtc, Check::kBios}) {
    CheckResult& right = unjudgedDos[clock];
    // The right-hand side is built completely before it is assigned, so it can still read the
    // expected value from the very object it replaces.
    right = {.verdict = Verdict::kPass,
             .shown = right.expected,
             .expected = right.expected,
             .reason = {},
             .reasonCode = {},
             .shownAt = right.expectedAt,
             .expectedAt = right.expectedAt,
             .toHundredths = false,
             .parts = {}};
  }
  // A test name of its own gives the row an id of its own; with the old one the map below would
  // hold one entry for two rows and the count of cells would not match.
  unjudgedDos.test = "2099-12-31 right";
  // Added before the map is filled, since push_back may move the rows and would leave the pointers
  // in the map dangling.
  report.profiles.front().rows.push_back(unjudgedDos);
  std::map<std::string, const ReportRow*> rows;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) rows["#" + profile.RowId(row)] = &row;
  }
  const QString page = QString::fromStdString(HtmlReport(report));
  int cells = 0;
  int notChecked = 0;
  bool legend = false;
  for (const PageText& text : TextsOf(page)) {
    if (text.classes.contains("legend") && text.classes.back() == u"not-checked") legend = true;
    if (!text.classes.contains("grid") || text.elements.back() != u"a") continue;
    // The link's href is the key, with its "#". A link to a row that does not exist makes at()
    // throw.
    const ReportRow& row = *rows.at(text.href.toStdString());
    SCOPED_TRACE(text.href.toStdString() + ": " + text.text.toStdString());
    ++cells;
    // The last class is that of the link itself, the one before it that of the cell around the
    // link.
    const QString cellClass = text.classes[text.classes.size() - 2];
    for (Check check : kChecks) {
      // Split into words, so that a title counts only when it stands alone and not as part of
      // another word.
      const bool named = text.text.split(u' ').contains(QString::fromUtf8(CheckTitle(check)));
      // A fail takes precedence: a row with both a fail and an unjudged check is shown as failed
      // and names the failed checks only. The unjudged ones are named when nothing failed.
      if (row.Failed()) {
        EXPECT_EQ(named, row[check].verdict == Verdict::kFail) << CheckTitle(check);
      } else {
        EXPECT_EQ(named, Unjudged(row[check])) << CheckTitle(check);
      }
    }
    const bool unjudged = !row.Failed() && std::ranges::any_of(row.checks, Unjudged);
    EXPECT_EQ(cellClass, row.Failed() ? "fail" : unjudged ? "not-checked" : "pass");
    EXPECT_EQ(text.text.contains("not checked"), unjudged);
    notChecked += unjudged;
  }
  EXPECT_EQ(cells, static_cast<int>(rows.size()));
  EXPECT_GT(notChecked, 0)
      << "a machine whose DOS was not judged past 2099, every other clock right";
  EXPECT_TRUE(legend);
}

// In the tables of rows each clock's cell has its verdict's class and shows
// its value, a clock shown but not judged too ("not checked" and what it
// showed); only a check that does not apply to the row is "-".
TEST(ReportFormatsTest, ARowsTableShowsEveryClockThatWasShownWithItsVerdict) {
  const Report& report = AllProfiles();
  // Keyed by the bare id, without "#", because here the rows are found by the id attribute of
  // their tr.
  std::map<QString, const ReportRow*> rows;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows)
      rows[QString::fromStdString(profile.RowId(row))] = &row;
  }
  QXmlStreamReader xml(QString::fromStdString(HtmlReport(report)));
  int unjudged = 0;
  int notApplicable = 0;
  int checked = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != u"tr") continue;
    const auto row = rows.find(xml.attributes().value("id").toString());
    // Header rows and the rows of other tables have no id from the model and are passed over.
    if (row == rows.end()) continue;
    SCOPED_TRACE(row->first.toStdString());
    std::vector<std::pair<QString, QString>> cells;  // class, text
    // Goes through the children of the tr and ends at its end tag. The class is read first,
    // because readElementText moves the reader to the end of the cell. Child elements are
    // included, since a cell may hold its value in an element of its own and that would otherwise
    // be a parse error.
    while (xml.readNextStartElement()) {
      const QString cellClass = xml.attributes().value("class").toString();
      cells.emplace_back(cellClass,
                         xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified());
    }
    ASSERT_EQ(cells.size(), 2 + kChecks.size()) << "kind, test and the clocks";
    for (size_t i = 0; i < kChecks.size(); ++i) {
      const CheckResult& result = (*row->second)[kChecks[i]];
      const auto& [cellClass, text] = cells[2 + i];
      SCOPED_TRACE(std::string(CheckTitle(kChecks[i])) + ": " + text.toStdString());
      ++checked;
      // Asked first, so that what is left with kNotChecked in the next branch is a check that does
      // not apply to the row.
      if (Unjudged(result)) {
        ++unjudged;
        EXPECT_EQ(cellClass, "not-checked");
        EXPECT_TRUE(text.startsWith("not checked")) << "a reason alone is no value";
        EXPECT_TRUE(text.contains(QString::fromStdString(result.reason)));
      } else if (result.verdict == Verdict::kNotChecked) {
        ++notApplicable;
        EXPECT_EQ(cellClass, "not-applicable");
        EXPECT_EQ(text, "-");
        continue;
      } else {
        EXPECT_EQ(cellClass.toStdString(), VerdictKey(result.verdict));
      }
      // A check made of parts has each part's value looked for by itself below, so the cell may
      // set them out differently from the combined text.
      if (result.parts.empty()) {
        EXPECT_TRUE(text.contains(QString::fromStdString(result.shown)));
      }
      for (const CheckResult& part : result.parts) {
        EXPECT_TRUE(text.contains(QString::fromStdString(part.shown)));
      }
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // Guards against a page whose rows were not recognised, where the loop would pass without
  // comparing anything.
  EXPECT_GT(checked, 1000);
  EXPECT_GT(unjudged, 0) << "DOS past 2099 is shown, not judged";
  EXPECT_GT(notApplicable, 0) << "no Restore after a power-off";
}

// A date and time stays on one line wherever the page shows it.
TEST(ReportFormatsTest, NoDateOnThePageIsBrokenAcrossLines) {
  static const QRegularExpression kDate(R"(\d{4}-\d{2}-\d{2})");
  int dates = 0;
  for (const PageText& text : TextsOf(QString::fromStdString(HtmlReport(AllProfiles())))) {
    // The style sheet is text of the page as well, but it is not displayed.
    if (!text.text.contains(kDate) || text.elements.back() == u"style") continue;
    ++dates;
    // The test goes by the classes around the text, at any depth, and not by the layout itself:
    // keeping a value on one line is left to the style sheet's rules for them.
    const bool unbroken = text.classes.contains("value") || text.classes.contains("grid");
    EXPECT_TRUE(unbroken) << text.text.toStdString() << " in "
                          << text.elements.join(u'>').toStdString();
  }
  EXPECT_GT(dates, 100);
}

// Wider than the window, the grid scrolls in a box of its own, its first
// line (the profiles) and its first columns (the tests) held in view.
TEST(ReportFormatsTest, TheGridScrollsInItsOwnBoxWithItsNamesInView) {
  const QString page = QString::fromStdString(HtmlReport(TwoProfiles()));
  QXmlStreamReader xml(page);
  QString style;
  bool gridInBox = false;
  QStringList open;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == u"style") style = xml.readElementText();
      if (xml.name() == u"table" && xml.attributes().value("class") == u"grid") {
        // The classes on the stack are those of the elements around the table, as its own is added
        // only afterwards.
        gridInBox = open.contains("grid-box");
      }
      // After readElementText the reader stands on the end tag of style, which the next readNext()
      // passes without a pop. Putting its class on the stack would leave an entry too many for the
      // rest of the page.
      if (!xml.isEndElement()) open << xml.attributes().value("class").toString();
    } else if (xml.isEndElement()) {
      open.removeLast();
    }
  }
  EXPECT_TRUE(gridInBox);
  // In these patterns [^}]* cannot cross a closing brace, so the property has to be in the same
  // rule as the selector.
  EXPECT_TRUE(style.contains(QRegularExpression(R"(div\.grid-box \{[^}]*overflow: auto)")));
  EXPECT_TRUE(style.contains(
      QRegularExpression(R"(table\.grid thead th \{[^}]*position: sticky; top: 0)")));
  EXPECT_TRUE(style.contains(
      QRegularExpression(R"(table\.grid tbody th \{[^}]*position: sticky; left: 0)")));
}

// --summary: the heading and the verdicts in every format, the counts of every row.
TEST(ReportFormatsTest, TheSummaryIsTheHeadingAndTheVerdictsAlone) {
  const Report& report = TwoProfiles();
  ReportSettings summary;
  summary.summaryOnly = true;
  const std::string text = TextReport(report, summary);
  EXPECT_TRUE(text.starts_with("Rollover tests on 2 machine profiles")) << text;
  // The summary must be a prefix of the full text, character for character, so the two cannot
  // drift apart in wording or in spacing.
  EXPECT_EQ(text, TextReport(report).substr(0, text.size())) << "the report's own start";
  // Both forms of the table are ruled out, the narrow one whose header starts with the test and
  // the wide one whose header starts with the profile.
  EXPECT_EQ(text.find("\ntest "), std::string::npos);
  EXPECT_EQ(text.find("\nprofile "), std::string::npos);
  EXPECT_EQ(text.find("rows failed"), std::string::npos);

  const QJsonObject document = ParsedJson(JsonReport(report, summary));
  EXPECT_TRUE(document["settings"]["summaryOnly"].toBool());
  for (const QJsonValue& profile : document["profiles"].toArray()) {
    EXPECT_TRUE(profile["rows"].toArray().isEmpty());
    EXPECT_FALSE(profile["verdicts"].toArray().isEmpty());
  }
  EXPECT_EQ(document["rowCount"].toInt(), ParsedJson(JsonReport(report))["rowCount"].toInt())
      << "the counts are of every row";

  const std::string page = HtmlReport(report, summary);
  EXPECT_NE(page.find("<table class=\"verdicts\">"), std::string::npos);
  EXPECT_EQ(page.find("<table class=\"grid\">"), std::string::npos);
  EXPECT_EQ(page.find("Hover over a cell"), std::string::npos) << "no cell to hover over";
}

// The summary counts rows as rows, besides the checks.
TEST(ReportFormatsTest, ThePageCountsRowsAsRows) {
  const Report& report = TwoProfiles();
  const std::vector<PageText> texts = TextsOf(QString::fromStdString(HtmlReport(report)));
  // Finds the line of totals by its heading cell. The next two texts in page order are its
  // numbers, first the rows and then the failed rows, so a column put in between would have to be
  // reflected in these indexes.
  const auto all = std::ranges::find_if(
      texts, [](const PageText& t) { return t.text == u"all" && t.elements.back() == u"th"; });
  ASSERT_NE(all, texts.end());
  EXPECT_EQ(all[1].text.toInt(),
            static_cast<int>(report.profiles.size() * report.profiles.front().rows.size()));
  EXPECT_EQ(all[2].text.toInt(), static_cast<int>(FailedRows(report)));
}

}  // namespace
}  // namespace kronvel::report
