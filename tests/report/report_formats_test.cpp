// The text table and the web page of a real report: the table's columns line
// up, and the page is well-formed, self-contained and complete.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QXmlStreamReader>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_formats.h"
#include "report/report_machines.h"
#include "report/report_run.h"

namespace kronvel::report {
namespace {

const Report& TwoProfiles() {
  static const Report report =
      RunReport({*FindReportMachine("at"), *FindReportMachine("year-range")});
  return report;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where each title of a header starts: titles are two or more spaces apart.
std::map<std::string, size_t> ColumnStarts(const std::string& header) {
  std::map<std::string, size_t> starts;
  size_t at = 0;
  while (at < header.size()) {
    const size_t end = header.find("  ", at);
    starts[header.substr(at, end - at)] = at;
    if (end == std::string::npos) break;
    at = header.find_first_not_of(' ', end);
  }
  return starts;
}

TEST(ReportFormatsTest, TheTextTableHasEveryColumnStartingAtItsTitle) {
  const std::vector<std::string> lines = Lines(TextReport(TwoProfiles()));
  const auto header =
      std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("profile "); });
  ASSERT_NE(header, lines.end());
  const std::map<std::string, size_t> columns = ColumnStarts(*header);
  // The columns that every row fills.
  std::vector<size_t> starts;
  for (const char* title : {"kind", "test", "DOS", "RTC", "BIOS", "Restore"}) {
    ASSERT_TRUE(columns.contains(title)) << title;
    starts.push_back(columns.at(title));
  }
  size_t rows = 0;
  for (auto line = header + 1; line != lines.end() && !line->empty(); ++line, ++rows) {
    SCOPED_TRACE(*line);
    for (size_t start : starts) {
      ASSERT_GT(line->size(), start);
      EXPECT_EQ(line->substr(start - 2, 2), "  ");
      EXPECT_NE((*line)[start], ' ');
    }
    EXPECT_NE(line->back(), ' ');
  }
  EXPECT_EQ(rows, TwoProfiles().profiles.size() * TwoProfiles().profiles.front().rows.size());
}

TEST(ReportFormatsTest, TheSummaryCountsEveryCheckOfEveryRow) {
  const Report& report = TwoProfiles();
  const Tallies all = CountVerdicts(report);
  const int rows = static_cast<int>(report.profiles.size() * report.profiles.front().rows.size());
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
        EXPECT_FALSE(attribute.name().startsWith(u"on")) << "no script in handlers";
      }
      if (attributes.hasAttribute("id")) ids.insert(attributes.value("id").toString());
      if (attributes.hasAttribute("href")) links << attributes.value("href").toString();
      if (name == "style") {
        const QString sheet = xml.readElementText();
        EXPECT_FALSE(sheet.contains("url(")) << "nothing fetched by the style sheet";
        EXPECT_FALSE(sheet.contains("@import"));
      }
      if (name == "table" && attributes.value("class") == u"grid")
        depthInGrid = 1;
      else if (depthInGrid > 0)
        ++depthInGrid;
      if (depthInGrid > 0 && name == "td") {
        ++gridCells;
        EXPECT_TRUE(attributes.value("class") == u"pass" || attributes.value("class") == u"fail");
        EXPECT_FALSE(attributes.value("title").isEmpty()) << "details on hover";
      }
    } else if (xml.isEndElement() && depthInGrid > 0) {
      --depthInGrid;
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                               << xml.lineNumber();

  EXPECT_EQ(gridCells,
            static_cast<int>(report.profiles.size() * report.profiles.front().rows.size()));
  ASSERT_FALSE(links.isEmpty());
  for (const QString& link : links) {
    EXPECT_TRUE(link.startsWith(u'#')) << "only links within the page: " << link.toStdString();
    EXPECT_TRUE(ids.contains(link.mid(1))) << "a link to a row below: " << link.toStdString();
  }
}

}  // namespace
}  // namespace kronvel::report
