// SPDX-License-Identifier: MIT
// The report as one JSON document; its schema is docs/report.schema.json.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "report/formats/report_formats.h"
#include "report/verdicts/profile_verdict.h"

namespace kronvel::report {
namespace {

// Turns a finished report into JSON text in two stages: the Json overloads build Qt objects from
// the report's structs, from one clock reading up to a whole profile, and Write then walks the
// finished tree and appends its text to one string. A QJsonObject gives its keys sorted by name,
// so the reading order is applied only while writing, through Rank. JsonReport joins the two
// stages and adds the run's settings and the totals. The settings can drop rows from the output,
// but the counts still cover every row.
constexpr int kFormatVersion = 2;

// The order a reader meets the fields in, in every object: what a thing is
// before what was found, each profile's verdicts before its rows, the rows
// last. Fields not named here follow in the order of their names.
constexpr std::string_view kFieldOrder[] = {
    "format",      "formatVersion", "program",       "name",
    "version",     "settings",      "machine",       "failuresOnly",
    "summaryOnly", "strict",        "machineStart",  "id",
    "key",         "title",         "description",   "traits",
    "kind",        "test",          "changeDosDate", "year2000Correction",
    "notRun",      "survives",      "text",          "failure",
    "fix",         "failed",        "verdict",       "shown",
    "expected",    "shownAt",       "expectedAt",    "reason",
    "reasonCode",  "clocks",        "year",          "month",
    "day",         "hour",          "minute",        "second",
    "hundredths",  "dos",           "rtc",           "bios",
    "restore",     "pass",          "fail",          "notChecked",
    "verdicts",    "checks",        "failedRows",    "notRunRows",
    "rowCount",    "summary",       "rows",          "profiles",
};

// The key's position in kFieldOrder: "format" gives 0, "formatVersion" 1. For a name that is not
// listed, find returns the end, so all such names share the table's length as their rank and sort
// behind the listed ones.
std::size_t Rank(const QString& key) {
  const std::string name = key.toStdString();
  return static_cast<std::size_t>(std::ranges::find(kFieldOrder, name) - std::begin(kFieldOrder));
}

void Indent(std::string& out, int depth) {
  out.append(static_cast<std::size_t>(depth) * 4, ' ');
}

// A value as JSON text, objects' fields in kFieldOrder, indented as Qt does.
void Write(std::string& out, const QJsonValue& value, int depth) {
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    // Returning before the line break keeps an empty object on one line as "{}".
    if (object.isEmpty()) {
      out += "{}";
      return;
    }
    QStringList keys = object.keys();
    // The sort has to be stable: unlisted keys tie in Rank, and only a stable sort keeps them in
    // the name order that keys() gives. "rtcScale" and "rtcScaleFrom" thus follow "profiles", in
    // that order.
    std::ranges::stable_sort(keys, {}, Rank);
    out += "{\n";
    for (qsizetype i = 0; i < keys.size(); ++i) {
      Indent(out, depth + 1);
      // The key goes through Write as a string value, so it gets the same quotes and escapes as
      // any other string.
      Write(out, QJsonValue(keys[i]), depth + 1);
      out += ": ";
      Write(out, object[keys[i]], depth + 1);
      out += i + 1 < keys.size() ? ",\n" : "\n";
    }
    Indent(out, depth);
    out += '}';
  } else if (value.isArray()) {
    const QJsonArray array = value.toArray();
    if (array.isEmpty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    for (qsizetype i = 0; i < array.size(); ++i) {
      Indent(out, depth + 1);
      Write(out, array[i], depth + 1);
      // The comma goes only between elements, since JSON allows none after the last: with three
      // elements, i = 0 and 1 get one and i = 2 does not.
      out += i + 1 < array.size() ? ",\n" : "\n";
    }
    Indent(out, depth);
    out += ']';
  } else {
    // A number, a string or a constant, as Qt writes it: "[value]" without its brackets.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The number 12 comes back as "[12]", four bytes: the copy starts at offset 1 and takes 4 - 2
    // = 2 of them.
    out.append(text.constData() + 1, static_cast<std::size_t>(text.size()) - 2);
  }
}

// Text is read as UTF-8, and its length is passed along because a string_view need not end in a
// null character.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A date and time field by field, as the clock gave it.
QJsonObject Json(const ClockReading& reading, bool toHundredths) {
  QJsonObject object{{"year", reading.year},     {"month", reading.month},
                     {"day", reading.day},       {"hour", reading.hour},
                     {"minute", reading.minute}, {"second", reading.second}};
  // Without hundredths the field is absent rather than 0, so a reader can tell "not given" from an
  // exact second.
  if (toHundredths) object["hundredths"] = reading.hundredths;
  return object;
}

QJsonObject Json(const CheckResult& result) {
  QJsonObject object{{"verdict", Q(VerdictKey(result.verdict))}};
  if (!result.shown.empty()) object["shown"] = Q(result.shown);
  if (!result.expected.empty()) object["expected"] = Q(result.expected);
  if (result.shownAt) object["shownAt"] = Json(*result.shownAt, result.toHundredths);
  if (result.expectedAt) object["expectedAt"] = Json(*result.expectedAt, result.toHundredths);
  // The code is written only beside a reason; a result with a code but no reason text shows
  // neither field.
  if (!result.reason.empty()) {
    object["reason"] = Q(result.reason);
    // Null until the reason has a key of its own.
    object["reasonCode"] =
        result.reasonCode.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(result.reasonCode));
  }
  if (!result.parts.empty()) {
    QJsonObject parts;
    // Parts are matched to kRestoreParts by index, so both must be in the same order. The second
    // bound keeps the index inside the names; parts beyond them are left out.
    for (std::size_t i = 0; i < result.parts.size() && i < kRestoreParts.size(); ++i) {
      parts[Q(CheckKey(kRestoreParts[i]))] = Json(result.parts[i]);
    }
    object["clocks"] = parts;
  }
  return object;
}

QJsonObject Json(const ProfileReport& profile, const ReportRow& row) {
  QJsonObject checks;
  // Every check in kChecks gets an entry, whatever its verdict, so "checks" has the same keys in
  // each row.
  for (Check check : kChecks) checks[Q(CheckKey(check))] = Json(row[check]);
  QJsonObject object{{"id", Q(profile.RowId(row))},
                     {"kind", Q(TestKindKey(row.kind))},
                     {"test", Q(row.test)},
                     {"failed", row.Failed()},
                     {"checks", checks}};
  if (row.notRun) object["notRun"] = true;
  // The test is whether the option has a value, not what the value is: a stored false would still
  // be written, while an unset option leaves no field.
  if (row.changeDosDate) object["changeDosDate"] = *row.changeDosDate;
  if (row.year2000Correction) object["year2000Correction"] = *row.year2000Correction;
  return object;
}

QJsonObject Json(const Tallies& tallies) {
  QJsonObject object;
  for (Check check : kChecks) {
    // The check's numeric value is the index here, so the enum's values must match the slots of
    // Tallies.
    const Tally& tally = tallies[static_cast<size_t>(check)];
    object[Q(CheckKey(check))] =
        QJsonObject{{"pass", tally.pass}, {"fail", tally.fail}, {"notChecked", tally.notChecked}};
  }
  return object;
}

QJsonObject Json(const TopicVerdict& verdict) {
  QJsonObject object{{"key", Q(verdict.key)},
                     {"title", Q(verdict.title)},
                     {"survives", verdict.survives},
                     {"rows", verdict.rows},
                     {"failedRows", verdict.failedRows},
                     {"notRunRows", verdict.notRunRows},
                     {"text", Q(VerdictText(verdict))}};
  if (!verdict.notRun.empty()) object["notRun"] = Q(verdict.notRun);
  if (!verdict.failure.empty()) object["failure"] = Q(verdict.failure);
  // An empty fix text leaves the field out, as with the two optional texts above.
  if (const std::string fix = FixText(verdict); !fix.empty()) object["fix"] = Q(fix);
  return object;
}

QJsonObject Json(const ProfileReport& profile, const ReportSettings& settings) {
  QJsonObject traits;
  for (const auto& [name, value] : profile.profile.traits) traits[Q(name)] = Q(value);
  QJsonArray verdicts;
  for (const TopicVerdict& verdict : VerdictsOf(profile)) verdicts.append(Json(verdict));
  QJsonArray rows;
  int failed = 0;
  for (const ReportRow& row : profile.rows) {
    // Counted before the row can be skipped. With failuresOnly, 10 rows of which 3 failed give
    // "rowCount" 10, "failedRows" 3 and three entries in "rows"; with summaryOnly the counts stay
    // and "rows" is an empty array.
    failed += row.Failed();
    if (settings.summaryOnly || (settings.failuresOnly && !row.Failed())) continue;
    rows.append(Json(profile, row));
  }
  // The row count is cast because QJsonValue has no constructor for std::size_t and the conversion
  // would be ambiguous.
  return {{"name", Q(profile.profile.name)},
          {"description", Q(profile.profile.description)},
          {"traits", traits},
          {"verdicts", verdicts},
          {"rowCount", static_cast<int>(profile.rows.size())},
          {"failedRows", failed},
          {"rows", rows},
          {"summary", Json(CountVerdicts(profile))}};
}

QJsonArray Strings(const std::vector<std::string>& strings) {
  QJsonArray array;
  for (const std::string& text : strings) array.append(Q(text));
  return array;
}

}  // namespace

std::string JsonReport(const Report& report, const ReportSettings& settings) {
  QJsonArray profiles;
  int rows = 0;
  int failed = 0;
  for (const ProfileReport& profile : report.profiles) {
    profiles.append(Json(profile, settings));
    rows += static_cast<int>(profile.rows.size());
    // The same Failed() test as in each profile's object, so the document's "failedRows" is the
    // sum of the profiles' own.
    failed += static_cast<int>(std::ranges::count_if(profile.rows, &ReportRow::Failed));
  }
  QJsonArray checks;
  // An array keeps the order of kChecks, which the objects keyed by check cannot carry.
  for (Check check : kChecks) checks.append(Q(CheckKey(check)));
  const QJsonObject program{{"name", "kronvel-report"}, {"version", Q(settings.programVersion)}};
  // "profiles" in here lists the names asked for and is empty when none were named; the document's
  // own "profiles" holds the results.
  const QJsonObject run{{"machine", Q(settings.machine)},
                        {"profiles", Strings(settings.profiles)},
                        {"failuresOnly", settings.failuresOnly},
                        {"summaryOnly", settings.summaryOnly},
                        {"strict", settings.strict}};
  QJsonObject document{{"format", "kronvel-report"},
                       {"formatVersion", kFormatVersion},
                       {"program", program},
                       {"settings", run},
                       {"machineStart", Json(report.machineStart, false)},
                       {"checks", checks},
                       {"profiles", profiles},
                       {"rowCount", rows},
                       {"failedRows", failed},
                       {"summary", Json(CountVerdicts(report))},
                       {"failed", report.AnyFail()}};
  if (!report.machine.empty()) document["machine"] = Q(report.machine);
  // The source of the scale is written only together with the scale itself.
  if (!report.rtcScale.empty()) {
    document["rtcScale"] = Q(report.rtcScale);
    document["rtcScaleFrom"] = Q(report.rtcScaleFrom);
  }
  std::string text;
  Write(text, document, 0);
  // Write ends at the closing brace, so the final line break is added here.
  return text + "\n";
}

}  // namespace kronvel::report
