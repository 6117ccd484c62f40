// SPDX-License-Identifier: MIT
// The report as one self-contained page: no script, no external resource, and
// markup that is also well-formed XML, so that an XML reader can check it.
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>
#include <map>

#include "report/formats/report_formats.h"
#include "report/verdicts/profile_verdict.h"

namespace kronvel::report {
namespace {

// Plain CSS with none of the characters that would need escaping in XML.
constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
table { border-collapse: collapse; margin-bottom: 1.5em; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
thead th { background: #e8e8e8; }
td.pass { background: #c8e6c9; }
td.fail { background: #ffcdd2; }
td.not-checked { background: #fff3c4; color: #555; }
td.not-applicable { color: #888; }
div.grid-box { overflow: auto; max-height: 85vh; margin-bottom: 1.5em; border: 1px solid #bbb; }
table.grid { border-collapse: separate; border-spacing: 0; margin: 0; font-size: 90%; }
table.grid th, table.grid td { border: none; border-right: 1px solid #bbb;
  border-bottom: 1px solid #bbb; padding: 0.1em 0.4em; }
table.grid td { text-align: center; min-width: 4em; }
table.grid td.none { background: #fff; }
table.grid thead th { position: sticky; top: 0; z-index: 2; background: #e8e8e8; }
table.grid tbody th { position: sticky; left: 0; z-index: 1; background: #f4f4f4; white-space: nowrap; }
table.grid th.test { box-sizing: border-box; width: 7.5em; min-width: 7.5em; max-width: 7.5em;
  white-space: normal; }
table.grid th.options { left: 7.5em; font-weight: normal; width: 10.5em; min-width: 10.5em; }
table.grid thead th.test { left: 0; z-index: 3; max-width: none; }
table.grid tr.group th { position: static; text-align: left; background: #d6d6d6; }
table.grid tr.group th span { position: sticky; left: 0.4em; }
p.legend span { padding: 0.1em 0.6em; margin-right: 0.5em; border: 1px solid #bbb; }
p.legend span.pass { background: #c8e6c9; }
p.legend span.fail { background: #ffcdd2; }
p.legend span.not-checked { background: #fff3c4; }
.value { white-space: nowrap; }
table.verdicts td { width: 14em; }
table.verdicts tbody th { min-width: 10em; }
table.verdicts th .description { font-weight: normal; font-size: 90%; color: #444; }
table.grid td a { color: inherit; text-decoration: none; display: block; }
table.grid td:hover { outline: 2px solid #333; }
tr.group th { background: #d6d6d6; }
tr:target td, tr:target th { outline: 2px solid #333; }
.why { font-size: 90%; color: #444; }
.traits { font-family: monospace; }
)";

QString Q(std::string_view text) {
  // The length is passed because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An element with text; never written as <x/>, which HTML reads as an open tag.
void Element(QXmlStreamWriter& xml, const char* name, const QString& text,
             const QXmlStreamAttributes& attributes = {}) {
  xml.writeStartElement(name);
  xml.writeAttributes(attributes);
  // Escapes the text, and even when it is empty finishes the start tag, so that the end tag is
  // written out separately.
  xml.writeCharacters(text);
  xml.writeEndElement();
}

// Text whose dates and times are never broken across lines: each in a span
// that does not wrap.
void TextWithDates(QXmlStreamWriter& xml, const QString& text) {
  // Matches a date alone or with a time, with or without hundredths, such as 2000-01-01
  // 00:00:05.12. Being static, it is compiled once.
  static const QRegularExpression kDate(R"(\d{4}-\d{2}-\d{2}(?: \d{2}:\d{2}:\d{2}(?:\.\d{2})?)?)");
  // The end of what has been written so far. Each round writes the plain text before a match and
  // then the match; the last write after the loop adds the rest, which is the whole text when
  // there is no date.
  qsizetype at = 0;
  for (auto it = kDate.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    xml.writeCharacters(text.mid(at, match.capturedStart() - at));
    QXmlStreamAttributes value;
    value.append("class", "value");
    Element(xml, "span", match.captured(), value);
    at = match.capturedEnd();
  }
  xml.writeCharacters(text.mid(at));
}

// A paragraph of the reasons' size.
void Why(QXmlStreamWriter& xml, const QString& text) {
  xml.writeStartElement("div");
  xml.writeAttribute("class", "why");
  TextWithDates(xml, text);
  xml.writeEndElement();
}

QString VerdictClass(Verdict verdict) {
  // The verdict's key serves as the CSS class, so the class names in kStyle have to match the
  // keys.
  return Q(VerdictKey(verdict));
}

// Pass, or the checks that failed, or the ones that could not be judged:
// what a grid cell shows.
QString CellText(const ReportRow& row) {
  // Tested first: a row that did not run has no outcome worth naming check by check.
  if (row.notRun) return QStringLiteral("not run");
  QStringList failed;
  QStringList unjudged;
  for (Check check : kChecks) {
    if (row[check].verdict == Verdict::kFail) failed << Q(CheckTitle(check));
    if (Unjudged(row[check])) unjudged << Q(CheckTitle(check));
  }
  // Fails hide the unjudged checks: a row with one failed check and one unjudged check names only
  // the failed one.
  if (!failed.isEmpty()) return failed.join(u' ');
  if (!unjudged.isEmpty()) return unjudged.join(u' ') + " " + kNotCheckedWord;
  return QStringLiteral("pass");
}

// The colour of a row's cell: a fail before a check not made.
QString CellClass(const ReportRow& row) {
  // The same precedence as in CellText, so that the colour and the words of a cell agree.
  if (row.Failed()) return QStringLiteral("fail");
  if (std::ranges::any_of(row.checks, Unjudged)) return QStringLiteral("not-checked");
  return QStringLiteral("pass");
}

// One line of a cell's tooltip. The true value is added only for a fail, as in "shows 1900-01-01,
// true 2000-01-01", followed by the reason if there is one.
QString CheckLine(Check check, const CheckResult& result) {
  QString line = Q(CheckTitle(check)) + ": " + Q(VerdictKey(result.verdict));
  if (!result.shown.empty()) line += ", shows " + Q(result.shown);
  if (result.verdict == Verdict::kFail) line += ", true " + Q(result.expected);
  if (!result.reason.empty()) line += " - " + Q(result.reason);
  return line;
}

QString RowLabel(const ReportRow& row) {
  const std::string options = OptionsText(row);
  return Q(row.test) + (options.empty() ? QString() : ", " + Q(options));
}

// "DOS date on, Y2K off": the window's options in the grid.
QString ShortOptions(const ReportRow& row) {
  // Both options are dereferenced unchecked, so a row must have both set; Grid tests this before
  // it calls.
  return QString("DOS date ") + (*row.changeDosDate ? "on" : "off") + ", Y2K " +
         (*row.year2000Correction ? "on" : "off");
}

// The grid's lines: every row key of every profile, in the order they first
// come; a profile without a test has an empty cell in its line.
struct GridLine {
  const ReportRow* first = nullptr;     // the line's kind, test and options
  std::vector<const ReportRow*> cells;  // one per profile, or null
};

// Merges the profiles' rows by key. If the first profile has the tests A and B and the second B
// and C, the lines are A, B and C, with a null cell for C in the first profile and for A in the
// second. The lines point into the report, which must outlive them and stay unchanged.
std::vector<GridLine> GridLines(const Report& report, bool failuresOnly) {
  std::vector<GridLine> lines;
  // Holds positions and not pointers, because the vector may move its lines as it grows.
  std::map<std::string, std::size_t> byKey;
  for (std::size_t p = 0; p < report.profiles.size(); ++p) {
    for (const ReportRow& row : report.profiles[p].rows) {
      const std::string key = RowKey(row);
      auto it = byKey.find(key);
      if (it == byKey.end()) {
        it = byKey.emplace(key, lines.size()).first;
        // A new line starts with a null cell for every profile; the assignment below fills the
        // current one.
        lines.push_back(
            {.first = &row, .cells = std::vector<const ReportRow*>(report.profiles.size())});
      }
      // Should one profile hold two rows of the same key, the later one takes the cell.
      lines[it->second].cells[p] = &row;
    }
  }
  if (failuresOnly) {
    // Erased only after all rows are placed, because removing lines shifts the positions kept in
    // byKey. A line stays if at least one profile fails it, and then its passing cells stay with
    // it.
    std::erase_if(lines, [](const GridLine& line) {
      return std::ranges::none_of(line.cells,
                                  [](const ReportRow* row) { return row && row->Failed(); });
    });
  }
  return lines;
}

// Writes the table of tests against profiles. Each line has two leading columns, the test and its
// options, followed by one cell per profile in the report's order; the head, the group rows and
// the empty cells all have to keep to that count.
void Grid(QXmlStreamWriter& xml, const Report& report, bool failuresOnly) {
  const std::vector<GridLine> lines = GridLines(report, failuresOnly);
  // Wider than the window, the grid scrolls in its own box, the profiles'
  // names and the tests' kept in view.
  xml.writeStartElement("div");
  xml.writeAttribute("class", "grid-box");
  xml.writeStartElement("table");
  xml.writeAttribute("class", "grid");
  xml.writeStartElement("thead");
  xml.writeStartElement("tr");
  QXmlStreamAttributes test;
  // Covers both the test column and the options column.
  test.append("colspan", "2");
  test.append("class", "test");
  Element(xml, "th", "test", test);
  for (const ProfileReport& profile : report.profiles) {
    QXmlStreamAttributes attributes;
    // The description appears as a tooltip, which keeps the columns narrow.
    attributes.append("title", Q(profile.profile.description));
    Element(xml, "th", Q(profile.profile.name), attributes);
  }
  xml.writeEndElement();  // tr
  xml.writeEndElement();  // thead
  xml.writeStartElement("tbody");
  for (size_t i = 0; i < lines.size(); ++i) {
    const ReportRow& here = *lines[i].first;
    // The line above decides whether a new group heading or a new test name is due. After
    // failures-only filtering it is the previous line still shown, so headings come out right
    // there as well.
    const ReportRow* before = i == 0 ? nullptr : lines[i - 1].first;
    if (!before || before->kind != here.kind) {
      xml.writeStartElement("tr");
      xml.writeAttribute("class", "group");
      xml.writeStartElement("th");
      // The profiles plus the test and options columns: 5 for three profiles.
      xml.writeAttribute("colspan", QString::number(report.profiles.size() + 2));
      // The title sits in a span of its own because the style keeps that span in view during
      // sideways scrolling, while the cell stretches over the whole table.
      Element(xml, "span", Q(TestKindTitle(here.kind)));
      xml.writeEndElement();
      xml.writeEndElement();
    }
    xml.writeStartElement("tr");
    // One line per row: a test's name once beside its settings of the options.
    if (!here.changeDosDate || !here.year2000Correction) {
      QXmlStreamAttributes both;
      both.append("colspan", "2");
      Element(xml, "th", Q(here.test), both);
    } else {
      // Only the first line of a run with the same kind and test writes the name; the lines after
      // it are covered by its rowspan.
      if (!before || before->test != here.test || before->kind != here.kind) {
        size_t span = 1;
        // Counts the lines of the run, this one included. Four settings of the options for one
        // test give a span of 4. Too small a number would shift the cells of the lines below.
        while (i + span < lines.size() && lines[i + span].first->kind == here.kind &&
               lines[i + span].first->test == here.test) {
          ++span;
        }
        QXmlStreamAttributes rows;
        rows.append("rowspan", QString::number(span));
        rows.append("class", "test");
        Element(xml, "th", Q(here.test), rows);
      }
      QXmlStreamAttributes options;
      options.append("class", "options");
      Element(xml, "th", ShortOptions(here), options);
    }
    for (size_t p = 0; p < report.profiles.size(); ++p) {
      const ProfileReport& profile = report.profiles[p];
      const ReportRow* row = lines[i].cells[p];
      // The profile has no such test. An empty cell is still written, or the later profiles would
      // slide one column to the left.
      if (!row) {
        QXmlStreamAttributes none;
        none.append("class", "none");
        Element(xml, "td", "", none);
        continue;
      }
      // The tooltip: profile, kind and row on its first line, then one line for each check.
      QStringList details{Q(profile.profile.name) + ", " + Q(TestKindTitle(row->kind)) + " " +
                          RowLabel(*row)};
      for (Check check : kChecks) details << CheckLine(check, (*row)[check]);
      xml.writeStartElement("td");
      xml.writeAttribute("class", CellClass(*row));
      xml.writeAttribute("title", details.join(u'\n'));
      // With failures only, ProfileDetails leaves out the rows that did not fail, so a link to one
      // would lead nowhere and the cell gets plain text.
      if (!failuresOnly || row->Failed()) {
        QXmlStreamAttributes link;
        // The target is the id that ProfileDetails gives the row; both come from RowId and must
        // continue to do so.
        link.append("href", "#" + Q(profile.RowId(*row)));
        Element(xml, "a", CellText(*row), link);
      } else {
        xml.writeCharacters(CellText(*row));
      }
      xml.writeEndElement();  // td
    }
    xml.writeEndElement();  // tr
  }
  xml.writeEndElement();  // tbody
  xml.writeEndElement();  // table
  xml.writeEndElement();  // div
}

// Rows counted as rows, and each check's passes, fails and checks not made.
void Summary(QXmlStreamWriter& xml, const Report& report) {
  xml.writeStartElement("table");
  xml.writeStartElement("thead");
  xml.writeStartElement("tr");
  Element(xml, "th", "profile");
  Element(xml, "th", "rows");
  Element(xml, "th", "rows failed");
  // The tallies below fill these columns by position, so their order has to be that of kChecks.
  for (Check check : kChecks) Element(xml, "th", Q(CheckTitle(check)) + " checks");
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeStartElement("tbody");
  // Writes one line of the table, used both for a profile and for the total.
  auto line = [&](const QString& name, int rows, int failed, const Tallies& tallies) {
    xml.writeStartElement("tr");
    Element(xml, "th", name);
    Element(xml, "td", QString::number(rows));
    QXmlStreamAttributes rowClass;
    rowClass.append("class", failed > 0 ? "fail" : "pass");
    Element(xml, "td", QString::number(failed), rowClass);
    for (const Tally& tally : tallies) {
      QXmlStreamAttributes attributes;
      // Checks not made are named in the text but do not change the colour; only a fail does.
      attributes.append("class", tally.fail > 0 ? "fail" : "pass");
      QString text =
          QString::number(tally.pass) + " pass, " + QString::number(tally.fail) + " fail";
      if (tally.notChecked > 0)
        text += ", " + QString::number(tally.notChecked) + " " + kNotCheckedWord;
      Element(xml, "td", text, attributes);
    }
    xml.writeEndElement();
  };
  int allRows = 0;
  int allFailed = 0;
  for (const ProfileReport& profile : report.profiles) {
    const int rows = static_cast<int>(profile.rows.size());
    // A failing row counts once here, however many of its checks failed, so this number can be
    // smaller than the fails of the check columns added up.
    const int failed = static_cast<int>(std::ranges::count_if(profile.rows, &ReportRow::Failed));
    allRows += rows;
    allFailed += failed;
    line(Q(profile.profile.name), rows, failed, CountVerdicts(profile));
  }
  line("all", allRows, allFailed, CountVerdicts(report));
  xml.writeEndElement();
  xml.writeEndElement();
}

// Each profile, what it is and its verdicts in words: one line per profile,
// one column per question any profile's rows answer.
void Verdicts(QXmlStreamWriter& xml, const Report& report) {
  // One entry per profile, at the same position as in report.profiles. All are gathered before the
  // table starts, because the head needs the topics of every profile.
  std::vector<std::vector<TopicVerdict>> verdicts;
  std::vector<std::pair<std::string, std::string>> topics;  // key, title
  for (const ProfileReport& profile : report.profiles) {
    verdicts.push_back(VerdictsOf(profile));
    for (const TopicVerdict& verdict : verdicts.back()) {
      // The key alone decides whether a topic is new. Columns keep the order in which topics first
      // turn up, and the title is the one met first.
      if (std::ranges::find(topics, verdict.key, &std::pair<std::string, std::string>::first) ==
          topics.end()) {
        topics.emplace_back(verdict.key, verdict.title);
      }
    }
  }
  xml.writeStartElement("table");
  xml.writeAttribute("class", "verdicts");
  xml.writeStartElement("thead");
  xml.writeStartElement("tr");
  Element(xml, "th", "profile");
  for (const auto& [key, title] : topics) Element(xml, "th", Q(title));
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeStartElement("tbody");
  for (std::size_t p = 0; p < report.profiles.size(); ++p) {
    const ProfileSummary& profile = report.profiles[p].profile;
    xml.writeStartElement("tr");
    // The prefix keeps this id apart from the heading in ProfileDetails, whose id is the bare
    // profile name.
    xml.writeAttribute("id", "verdicts-" + Q(profile.name));
    xml.writeStartElement("th");
    xml.writeCharacters(Q(profile.name));
    QXmlStreamAttributes description;
    description.append("class", "description");
    Element(xml, "div", Q(profile.description), description);
    xml.writeEndElement();
    for (const auto& [key, title] : topics) {
      // Looked up by key and not by position, since profiles may answer different topics.
      const auto it = std::ranges::find(verdicts[p], key, &TopicVerdict::key);
      if (it == verdicts[p].end()) {
        QXmlStreamAttributes none;
        none.append("class", "none");
        Element(xml, "td", "not tested", none);
        continue;
      }
      if (!it->notRun.empty()) {  // none of its rows ran here
        QXmlStreamAttributes none;
        none.append("class", "none");
        xml.writeStartElement("td");
        xml.writeAttributes(none);
        Element(xml, "strong", "not run");
        Why(xml, Q(it->notRun));
        xml.writeEndElement();
        continue;
      }
      xml.writeStartElement("td");
      xml.writeAttribute("class", it->survives ? "pass" : "fail");
      Element(xml, "strong", it->survives ? "survives" : "fails");
      // The failure and the fix are joined with a semicolon when both are there; either can stand
      // alone, and with neither no reason is written.
      QString why = Q(it->failure);
      if (const std::string fix = FixText(*it); !fix.empty()) {
        why += (why.isEmpty() ? "" : "; ") + Q(fix);
      }
      if (!why.isEmpty()) Why(xml, why);
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndElement();
}

// A check's cell in a table of rows: its verdict and value, and the reason
// under them for a fail or a check not made.
void CheckCell(QXmlStreamWriter& xml, const CheckResult& result) {
  xml.writeStartElement("td");
  // A verdict of kNotChecked covers two cases. Where Unjudged holds, the check concerns the row
  // and is shown as not checked; otherwise it does not concern the row and the cell is a grey
  // dash.
  const bool applies = result.verdict != Verdict::kNotChecked || Unjudged(result);
  xml.writeAttribute("class", applies ? VerdictClass(result.verdict) : "not-applicable");
  if (!applies) {
    xml.writeCharacters("-");
  } else if (!result.parts.empty()) {
    // Restore: each clock's value on its own line.
    xml.writeCharacters(Q(VerdictKey(result.verdict)));
    // Parts carry no name and are matched with kRestoreParts by position; the loop ends with the
    // shorter of the two.
    for (std::size_t i = 0; i < result.parts.size() && i < kRestoreParts.size(); ++i) {
      xml.writeStartElement("div");
      xml.writeCharacters(Q(CheckTitle(kRestoreParts[i])) + " ");
      TextWithDates(xml, Q(result.parts[i].shown));
      xml.writeEndElement();
    }
  } else {
    QXmlStreamAttributes value;
    value.append("class", "value");
    const QString verdict =
        result.verdict == Verdict::kNotChecked ? kNotCheckedWord : Q(VerdictKey(result.verdict));
    // Verdict and value share one span that does not wrap, so a date is not torn from its verdict.
    Element(xml, "span", verdict + (result.shown.empty() ? "" : " " + Q(result.shown)), value);
  }
  // The reason of a pass is left out of the table, though CheckLine still gives it in the grid's
  // tooltip.
  if (!result.reason.empty() && result.verdict != Verdict::kPass) {
    const QString truth =
        result.verdict == Verdict::kFail ? "true " + Q(result.expected) + ": " : "";
    Why(xml, truth + Q(result.reason));
  }
  xml.writeEndElement();
}

// The columns have to match what RowCells writes: kind, test and one per check. With withProfile a
// leading column is added, whose cells the caller writes itself.
void RowsTableHead(QXmlStreamWriter& xml, bool withProfile) {
  xml.writeStartElement("thead");
  xml.writeStartElement("tr");
  if (withProfile) Element(xml, "th", "profile");
  for (const char* title : {"kind", "test"}) Element(xml, "th", title);
  for (Check check : kChecks) Element(xml, "th", Q(CheckTitle(check)));
  xml.writeEndElement();
  xml.writeEndElement();
}

// Writes the cells only. The caller opens and closes the table row, so that it can give the row an
// id or put a cell in front.
void RowCells(QXmlStreamWriter& xml, const ReportRow& row) {
  QXmlStreamAttributes kind;
  kind.append("class", "value");
  Element(xml, "td", Q(TestKindTitle(row.kind)), kind);
  xml.writeStartElement("td");
  QXmlStreamAttributes test;
  test.append("class", "value");
  Element(xml, "span", Q(row.test), test);
  if (const std::string options = OptionsText(row); !options.empty()) {
    Why(xml, Q(options));
  }
  xml.writeEndElement();
  for (Check check : kChecks) CheckCell(xml, row[check]);
}

// Every failing row of every profile, with its reasons, in one table.
void Failures(QXmlStreamWriter& xml, const Report& report) {
  QXmlStreamAttributes heading;
  heading.append("id", "failures");
  Element(xml, "h2", "Failures only", heading);
  // Without a fail a sentence takes the place of an empty table.
  if (!report.AnyFail()) {
    Element(xml, "p", "No check failed.");
    return;
  }
  xml.writeStartElement("table");
  RowsTableHead(xml, true);
  xml.writeStartElement("tbody");
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) {
      if (!row.Failed()) continue;
      xml.writeStartElement("tr");
      xml.writeStartElement("td");
      xml.writeAttribute("class", "value");
      QXmlStreamAttributes link;
      // Leads to the same row in its profile's own table. ProfileDetails keeps failing rows under
      // either setting, so the target exists.
      link.append("href", "#" + Q(profile.RowId(row)));
      Element(xml, "a", Q(profile.profile.name), link);
      xml.writeEndElement();
      RowCells(xml, row);
      xml.writeEndElement();
    }
  }
  xml.writeEndElement();
  xml.writeEndElement();
}

void ProfileDetails(QXmlStreamWriter& xml, const ProfileReport& profile, bool failuresOnly) {
  QXmlStreamAttributes heading;
  // The bare profile name is the anchor of this section.
  heading.append("id", Q(profile.profile.name));
  Element(xml, "h2", Q(profile.profile.name) + ": " + Q(profile.profile.description), heading);
  QStringList traits;
  for (const auto& [name, value] : profile.profile.traits) traits << Q(name) + "=" + Q(value);
  xml.writeStartElement("p");
  xml.writeAttribute("class", "traits");
  // Trait values may contain dates, which then stay unbroken.
  TextWithDates(xml, traits.join(u' '));
  xml.writeEndElement();
  // The heading and the traits are already written, so a profile without fails still has its
  // section.
  if (failuresOnly && std::ranges::none_of(profile.rows, &ReportRow::Failed)) {
    Element(xml, "p", "No row failed.");
    return;
  }

  xml.writeStartElement("table");
  RowsTableHead(xml, false);
  xml.writeStartElement("tbody");
  for (const ReportRow& row : profile.rows) {
    // Has to drop the same rows for which Grid writes no link.
    if (failuresOnly && !row.Failed()) continue;
    xml.writeStartElement("tr");
    // The target of the links in the grid and in the failures table; the style outlines the row
    // that was followed.
    xml.writeAttribute("id", Q(profile.RowId(row)));
    RowCells(xml, row);
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndElement();
}

}  // namespace

// Builds the whole page in memory, from the verdicts down to each profile's rows. The counts at
// the start cover every row, also when only failing ones are shown.
std::string HtmlReport(const Report& report, const ReportSettings& settings) {
  int rows = 0;
  int failed = 0;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) {
      ++rows;
      failed += row.Failed();
    }
  }

  QString page;
  QXmlStreamWriter xml(&page);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeDTD("<!DOCTYPE html>");
  xml.writeStartElement("html");
  xml.writeAttribute("lang", "en");
  xml.writeStartElement("head");
  xml.writeEmptyElement("meta");  // a void element: <meta/> is right here
  xml.writeAttribute("charset", "utf-8");
  Element(xml, "title", "Kronvel rollover report");
  // HTML does not undo escapes inside a style element, so the CSS gets through the writer unharmed
  // only as long as it has no character that the writer escapes.
  Element(xml, "style", QString::fromLatin1(kStyle));
  xml.writeEndElement();  // head

  xml.writeStartElement("body");
  Element(xml, "h1", "Kronvel rollover report");
  char intro[200];
  // The plural follows the number of profiles: "1 machine profile" but "7 machine profiles". A
  // text longer than the buffer would be cut short, not written past its end.
  std::snprintf(intro, sizeof intro,
                "%zu machine profile%s, each powered on at %s on virtual time: %d of %d rows "
                "failed%s.",
                report.profiles.size(), report.profiles.size() == 1 ? "" : "s",
                DateTimeText(report.machineStart).c_str(), failed, rows,
                settings.failuresOnly ? "; only the failing rows are shown" : "");
  // The computer itself: named, and its clocks on real time.
  const QString introText =
      report.machine.empty()
          ? QString::fromUtf8(intro)
          : QStringLiteral("This computer, %1, from %2 on real time%6: %3 of %4 rows failed%5.")
                .arg(Q(report.machine), Q(DateTimeText(report.machineStart)))
                .arg(failed)
                .arg(rows)
                .arg(settings.failuresOnly ? "; only the failing rows are shown" : "")
                .arg(Q(RtcScaleWords(report)));
  // The grid's cells are below it, but for the verdicts alone.
  const QString hint = settings.summaryOnly
                           ? QString()
                           : " Hover over a cell for its details, or follow it to its row below.";
  xml.writeStartElement("p");
  // The introduction holds the start time, which should not break across lines.
  TextWithDates(xml, introText + hint);
  xml.writeEndElement();
  Element(xml, "h2", "Verdicts");
  Verdicts(xml, report);
  // The grid, the failures and the details link to one another and are left out together; the
  // verdicts stand without them.
  if (!settings.summaryOnly) {
    Element(xml, "h2", "The tests by profile");
    xml.writeStartElement("p");
    xml.writeAttribute("class", "legend");
    // The names are the classes that CellClass returns, so the legend's swatches and the grid's
    // cells take the same colours.
    for (const auto& [verdict, meaning] :
         {std::pair{"pass", "every clock right"}, std::pair{"fail", "the clocks named are wrong"},
          std::pair{"not-checked", "the clocks named not checked: shown, not judged"}}) {
      QXmlStreamAttributes swatch;
      swatch.append("class", verdict);
      Element(xml, "span", meaning, swatch);
    }
    xml.writeEndElement();
    Grid(xml, report, settings.failuresOnly);
    Element(xml, "h2", "Rows and checks");
    // Takes no failures-only setting: its numbers count all rows, including those the grid and the
    // details leave out.
    Summary(xml, report);
    Failures(xml, report);
    // One section per profile, in the order of the grid's columns.
    for (const ProfileReport& profile : report.profiles) {
      ProfileDetails(xml, profile, settings.failuresOnly);
    }
  }
  xml.writeEndElement();  // body
  xml.writeEndElement();  // html
  xml.writeEndDocument();
  // The writer's formatting starts the document with a line break.
  return page.trimmed().toStdString() + "\n";
}

}  // namespace kronvel::report
