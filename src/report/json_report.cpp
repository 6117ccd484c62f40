// The report as one JSON document; its schema is in docs/report-format.md.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "report/report_formats.h"

namespace kronvel::report {
namespace {

// The view need not end in a null byte, so its length is passed along with the pointer. The bytes
// are read as UTF-8.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Empty texts are left out instead of written as "", so a reader of the document must take shown,
// expected and reason as optional. A check that does not apply, with no texts, comes out as
// {"verdict": "not-checked"}.
QJsonObject Json(const CheckResult& result) {
  QJsonObject object{{"verdict", Q(VerdictKey(result.verdict))}};
  if (!result.shown.empty()) object["shown"] = Q(result.shown);
  if (!result.expected.empty()) object["expected"] = Q(result.expected);
  if (!result.reason.empty()) object["reason"] = Q(result.reason);
  return object;
}

QJsonObject Json(const ReportRow& row) {
  QJsonObject checks;
  // A check that was not judged gets its entry too, so the keys under "checks" are the same in
  // each row.
  for (Check check : kChecks) checks[Q(CheckKey(check))] = Json(row[check]);
  QJsonObject object{{"kind", Q(TestKindKey(row.kind))},
                     {"test", Q(row.test)},
                     {"failed", row.Failed()},
                     {"checks", checks}};
  // This asks whether the option has a value, not whether it is on: an option that was off is
  // written as false, and one the row does not have is left out.
  if (row.changeDosDate) object["changeDosDate"] = *row.changeDosDate;
  if (row.year2000Correction) object["year2000Correction"] = *row.year2000Correction;
  return object;
}

QJsonObject Json(const Tallies& tallies) {
  QJsonObject object;
  for (Check check : kChecks) {
    // CountVerdicts fills the tallies by position in kChecks, while this reads them by enum value.
    // The two agree because kChecks lists the checks in the order of the enum.
    const Tally& tally = tallies[static_cast<size_t>(check)];
    object[Q(CheckKey(check))] =
        QJsonObject{{"pass", tally.pass}, {"fail", tally.fail}, {"notChecked", tally.notChecked}};
  }
  return object;
}

QJsonObject Json(const ProfileReport& profile) {
  QJsonObject traits;
  for (const auto& [name, value] : profile.profile.traits) traits[Q(name)] = Q(value);
  QJsonArray rows;
  for (const ReportRow& row : profile.rows) rows.append(Json(row));
  return {{"name", Q(profile.profile.name)},
          {"description", Q(profile.profile.description)},
          {"traits", traits},
          {"rows", rows},
          {"summary", Json(CountVerdicts(profile))}};
}

}  // namespace

std::string JsonReport(const Report& report) {
  QJsonArray profiles;
  for (const ProfileReport& profile : report.profiles) profiles.append(Json(profile));
  // QJsonObject sorts its keys, so the order of the checks would be lost in the rows and
  // summaries. This array keeps it.
  QJsonArray checks;
  for (Check check : kChecks) checks.append(Q(CheckKey(check)));
  QJsonObject document{{"format", "kronvel-report"},
                       {"formatVersion", 1},
                       {"machineStart", Q(report.machineStart)},
                       {"checks", checks},
                       {"profiles", profiles},
                       {"summary", Json(CountVerdicts(report))},
                       {"failed", report.AnyFail()}};
  if (!report.machine.empty()) document["machine"] = Q(report.machine);
  return QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace kronvel::report
