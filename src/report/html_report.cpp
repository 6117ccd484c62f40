// The report as one self-contained page: no script, no external resource, and
// markup that is also well-formed XML, so that an XML reader can check it.
#include <QXmlStreamWriter>
#include <cstdio>

#include "report/report_formats.h"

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
td.not-checked { background: #f2f2f2; color: #888; }
table.grid th, table.grid td { white-space: nowrap; padding: 0.1em 0.5em; }
table.grid td { text-align: center; min-width: 6em; }
table.grid th.options { font-weight: normal; font-size: 90%; }
p.legend span { padding: 0.1em 0.6em; margin-right: 0.5em; border: 1px solid #bbb; }
p.legend span.pass { background: #c8e6c9; }
p.legend span.fail { background: #ffcdd2; }
table.grid td a { color: inherit; text-decoration: none; display: block; }
table.grid td:hover { outline: 2px solid #333; }
tr.group th { background: #d6d6d6; }
tr:target td, tr:target th { outline: 2px solid #333; }
.why { font-size: 90%; color: #444; }
.traits { font-family: monospace; }
)";

// Takes the length from the view, so the text needs no terminating NUL.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An element with text; never written as <x/>, which HTML reads as an open tag.
void Element(QXmlStreamWriter& xml, const char* name, const QString& text,
             const QXmlStreamAttributes& attributes = {}) {
  xml.writeStartElement(name);
  xml.writeAttributes(attributes);
  // Even empty text makes the writer finish the start tag here, which is what gives <x></x>.
  // Markup characters in the text are escaped, so callers pass it raw.
  xml.writeCharacters(text);
  xml.writeEndElement();
}

// The verdict's key doubles as the CSS class, so a renamed key needs its td selector in kStyle
// renamed too.
QString VerdictClass(Verdict verdict) {
  return Q(VerdictKey(verdict));
}

// Pass, or the checks that failed: what a grid cell shows.
QString CellText(const ReportRow& row) {
  QStringList failed;
  for (Check check : kChecks) {
    // A check that was not made adds nothing here, so a row with two passes and two unmade checks
    // still reads "pass".
    if (row[check].verdict == Verdict::kFail) failed << Q(CheckTitle(check));
  }
  return failed.isEmpty() ? QStringLiteral("pass") : failed.join(u' ');
}

// One line of a grid cell's tooltip. An unmade check stops after its verdict, a pass adds the
// value shown, and a failure adds the true value and the reason as well.
QString CheckLine(Check check, const CheckResult& result) {
  QString line = Q(CheckTitle(check)) + ": " + Q(VerdictKey(result.verdict));
  if (result.verdict == Verdict::kNotChecked) return line;
  line += ", shows " + Q(result.shown);
  if (result.verdict == Verdict::kFail) {
    line += ", true " + Q(result.expected) + " - " + Q(result.reason);
  }
  return line;
}

// OptionsText is empty unless both options are set; the test's name then stands without a comma.
QString RowLabel(const ReportRow& row) {
  const std::string options = OptionsText(row);
  return Q(row.test) + (options.empty() ? QString() : ", " + Q(options));
}

// "DOS date on, Y2K off": the window's options in the grid.
QString ShortOptions(const ReportRow& row) {
  // Both options are dereferenced without a test, so the row must carry them. Grid calls this only
  // where changeDosDate is set.
  return QString("DOS date ") + (*row.changeDosDate ? "on" : "off") + ", Y2K " +
         (*row.year2000Correction ? "on" : "off");
}

// Grid links to this id and ProfileDetails puts it on the row, so both must pass the same position
// in profile.rows. Index 0 of a profile named "a" gives "a-1".
QString RowId(const ProfileReport& profile, size_t index) {
  return Q(profile.profile.name) + "-" + QString::number(index + 1);
}

// The first profile's rows set the lines of the grid, and each profile adds a column read at the
// same index. The profiles must therefore hold the same tests in the same order, or a cell would
// stand beside another test's name.
void Grid(QXmlStreamWriter& xml, const Report& report) {
  xml.writeStartElement("table");
  xml.writeAttribute("class", "grid");
  xml.writeStartElement("thead");
  xml.writeStartElement("tr");
  QXmlStreamAttributes test;
  // Two columns lead each line, the test's name and its options, so this heading spans both.
  test.append("colspan", "2");
  Element(xml, "th", "test", test);
  for (const ProfileReport& profile : report.profiles) {
    QXmlStreamAttributes attributes;
    attributes.append("title", Q(profile.profile.description));
    Element(xml, "th", Q(profile.profile.name), attributes);
  }
  xml.writeEndElement();  // tr
  xml.writeEndElement();  // thead
  xml.writeStartElement("tbody");
  // front() needs at least one profile; without it the table keeps its heading and an empty body.
  if (!report.profiles.empty()) {
    const std::vector<ReportRow>& first = report.profiles.front().rows;
    for (size_t i = 0; i < first.size(); ++i) {
      // A band with the kind's title opens each run of equal kinds. Rows of one kind have to be
      // adjacent, or its band would appear again.
      if (i == 0 || first[i].kind != first[i - 1].kind) {
        xml.writeStartElement("tr");
        xml.writeAttribute("class", "group");
        QXmlStreamAttributes span;
        // The band covers the two leading columns and one per profile: 5 for three profiles.
        span.append("colspan", QString::number(report.profiles.size() + 2));
        Element(xml, "th", Q(TestKindTitle(first[i].kind)), span);
        xml.writeEndElement();
      }
      xml.writeStartElement("tr");
      // One line per row: a test's name once beside its four settings of the options.
      const ReportRow& here = first[i];
      // A test without options has no settings to tell apart, so its name takes both leading
      // columns.
      if (!here.changeDosDate) {
        QXmlStreamAttributes both;
        both.append("colspan", "2");
        Element(xml, "th", Q(here.test), both);
      } else {
        // Only the first row of a run writes the name; the later ones leave that cell out because
        // the rowspan already fills it. This test and the loop below must agree on what ends a
        // run, or the cells would shift sideways.
        if (i == 0 || first[i - 1].test != here.test || first[i - 1].kind != here.kind) {
          size_t span = 1;
          // Counts the rows ahead with the same kind and test. For a run at indexes 4 to 7 it
          // starts at 4 and stops with span 4. The bound is tested first so that nothing past the
          // end is read.
          while (i + span < first.size() && first[i + span].kind == here.kind &&
                 first[i + span].test == here.test) {
            ++span;
          }
          QXmlStreamAttributes rows;
          rows.append("rowspan", QString::number(span));
          Element(xml, "th", Q(here.test), rows);
        }
        QXmlStreamAttributes options;
        options.append("class", "options");
        Element(xml, "th", ShortOptions(here), options);
      }
      for (const ProfileReport& profile : report.profiles) {
        // at() throws std::out_of_range when this profile has fewer rows than the first, rather
        // than reading past its end.
        const ReportRow& row = profile.rows.at(i);
        // The tooltip opens with the profile, kind and test, then has a line per check, so a cell
        // can be read without its row and column headings.
        QStringList details{Q(profile.profile.name) + ", " + Q(TestKindTitle(row.kind)) + " " +
                            RowLabel(row)};
        for (Check check : kChecks) details << CheckLine(check, row[check]);
        xml.writeStartElement("td");
        xml.writeAttribute("class", row.Failed() ? "fail" : "pass");
        xml.writeAttribute("title", details.join(u'\n'));
        QXmlStreamAttributes link;
        link.append("href", "#" + RowId(profile, i));
        // The link is the cell's whole content, and kStyle makes it a block so that it can be
        // followed across the cell's width.
        Element(xml, "a", CellText(row), link);
        xml.writeEndElement();  // td
      }
      xml.writeEndElement();  // tr
    }
  }
  xml.writeEndElement();  // tbody
  xml.writeEndElement();  // table
}

// The headings follow kChecks while the cells follow the order of Tallies, so the two orders must
// match for a count to stand under its own check.
void Summary(QXmlStreamWriter& xml, const Report& report) {
  xml.writeStartElement("table");
  xml.writeStartElement("thead");
  xml.writeStartElement("tr");
  Element(xml, "th", "profile");
  for (Check check : kChecks) Element(xml, "th", Q(CheckTitle(check)));
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeStartElement("tbody");
  auto line = [&](const QString& name, const Tallies& tallies) {
    xml.writeStartElement("tr");
    Element(xml, "th", name);
    for (const Tally& tally : tallies) {
      QXmlStreamAttributes attributes;
      // One failure colours the cell: 11 passes and 1 fail is "fail". Checks that were not made
      // are neither counted nor coloured here.
      attributes.append("class", tally.fail > 0 ? "fail" : "pass");
      Element(xml, "td",
              QString::number(tally.pass) + " pass, " + QString::number(tally.fail) + " fail",
              attributes);
    }
    xml.writeEndElement();
  };
  for (const ProfileReport& profile : report.profiles) {
    line(Q(profile.profile.name), CountVerdicts(profile));
  }
  line("all", CountVerdicts(report));
  xml.writeEndElement();
  xml.writeEndElement();
}

// Writes what the grid's links lead to: a heading with the profile's name as its id, its traits,
// and a table with a row for each entry of profile.rows.
void ProfileDetails(QXmlStreamWriter& xml, const ProfileReport& profile) {
  QXmlStreamAttributes heading;
  heading.append("id", Q(profile.profile.name));
  Element(xml, "h2", Q(profile.profile.name) + ": " + Q(profile.profile.description), heading);
  QStringList traits;
  for (const auto& [name, value] : profile.profile.traits) traits << Q(name) + "=" + Q(value);
  QXmlStreamAttributes traitsClass;
  traitsClass.append("class", "traits");
  Element(xml, "p", traits.join(u' '), traitsClass);

  xml.writeStartElement("table");
  xml.writeStartElement("thead");
  xml.writeStartElement("tr");
  // These two headings and the checks after them must keep the order in which the cells are
  // written below.
  for (const char* title : {"kind", "test"}) Element(xml, "th", title);
  for (Check check : kChecks) Element(xml, "th", Q(CheckTitle(check)));
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeStartElement("tbody");
  for (size_t i = 0; i < profile.rows.size(); ++i) {
    const ReportRow& row = profile.rows[i];
    xml.writeStartElement("tr");
    // The target of the grid's link; the tr:target rule in kStyle outlines the row once the link
    // is followed.
    xml.writeAttribute("id", RowId(profile, i));
    Element(xml, "td", Q(TestKindTitle(row.kind)));
    Element(xml, "td", RowLabel(row));
    for (Check check : kChecks) {
      const CheckResult& result = row[check];
      // Opened by hand rather than through Element, because the cell may hold a div after its
      // text.
      xml.writeStartElement("td");
      xml.writeAttribute("class", VerdictClass(result.verdict));
      xml.writeCharacters(result.verdict == Verdict::kNotChecked
                              ? QStringLiteral("-")
                              : Q(VerdictKey(result.verdict)) + " " + Q(result.shown));
      // A failure gives the true value with its reason. Otherwise a reason appears only if there
      // is one, so a plain pass gets no empty div.
      if (result.verdict == Verdict::kFail) {
        QXmlStreamAttributes why;
        why.append("class", "why");
        Element(xml, "div", "true " + Q(result.expected) + ": " + Q(result.reason), why);
      } else if (!result.reason.empty()) {  // why it was not judged, or not run
        QXmlStreamAttributes why;
        why.append("class", "why");
        Element(xml, "div", Q(result.reason), why);
      }
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndElement();
}

}  // namespace

// Counts the rows first, since the introduction names the totals ahead of the tables. The page is
// then written in one go through a single writer, so each helper must close the elements it opens,
// or what follows would be nested inside them.
std::string HtmlReport(const Report& report) {
  int rows = 0;
  int failed = 0;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) {
      ++rows;
      failed += row.Failed();
    }
  }

  // The writer keeps a pointer to this string, so it has to outlive the writer and is declared
  // first.
  QString page;
  QXmlStreamWriter xml(&page);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeDTD("<!DOCTYPE html>");
  xml.writeStartElement("html");
  xml.writeAttribute("lang", "en");
  xml.writeStartElement("head");
  // The attribute written next still belongs to this element, and it takes no writeEndElement: one
  // here would close the head.
  xml.writeEmptyElement("meta");  // a void element: <meta/> is right here
  xml.writeAttribute("charset", "utf-8");
  Element(xml, "title", "Kronvel rollover report");
  // HTML does not decode entities inside a style element, so an escaped character would reach the
  // CSS as its entity. The conversion also expects kStyle to stay within Latin-1.
  Element(xml, "style", QString::fromLatin1(kStyle));
  xml.writeEndElement();  // head

  xml.writeStartElement("body");
  Element(xml, "h1", "Kronvel rollover report");
  char intro[200];
  // Text beyond 199 characters would be cut off, so longer wording needs a larger array.
  std::snprintf(intro, sizeof intro,
                "%zu machine profile%s, each powered on at %s on virtual time: %d of %d rows "
                "failed. Hover over a cell for its details, or follow it to its row below.",
                report.profiles.size(), report.profiles.size() == 1 ? "" : "s",
                report.machineStart.c_str(), failed, rows);
  // The computer itself: named, and its clocks on real time.
  const QString introText =
      report.machine.empty()
          ? QString::fromUtf8(intro)
          : QStringLiteral("This computer, %1, from %2 on real time: %3 of %4 rows failed. Hover "
                           "over a cell for its details, or follow it to its row below.")
                .arg(Q(report.machine), Q(report.machineStart))
                .arg(failed)
                .arg(rows);
  Element(xml, "p", introText);
  xml.writeStartElement("p");
  xml.writeAttribute("class", "legend");
  for (const auto& [verdict, meaning] :
       {std::pair{"pass", "every clock right"}, std::pair{"fail", "the clocks named are wrong"}}) {
    // The verdict word is used as the class, which gives the legend the colours of the table cells
    // through the p.legend rules.
    QXmlStreamAttributes swatch;
    swatch.append("class", verdict);
    Element(xml, "span", meaning, swatch);
  }
  xml.writeEndElement();
  Grid(xml, report);
  Element(xml, "h2", "Passes and fails");
  Summary(xml, report);
  // Every profile shown in the grid needs its details here, or the links in its column would lead
  // nowhere.
  for (const ProfileReport& profile : report.profiles) ProfileDetails(xml, profile);
  xml.writeEndElement();  // body
  xml.writeEndElement();  // html
  // The text is complete only from here on; trimming then strips both ends, and one line break is
  // put back.
  xml.writeEndDocument();
  // The writer's formatting starts the document with a line break.
  return page.trimmed().toStdString() + "\n";
}

}  // namespace kronvel::report
