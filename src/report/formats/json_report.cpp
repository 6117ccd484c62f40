// SPDX-License-Identifier: MIT
// The report as one JSON document; its schema is docs/report.schema.json.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "report/formats/report_formats.h"
#include "report/verdicts/profile_verdict.h"

namespace kronvel::report {
namespace {

constexpr int kFormatVersion = 2;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A date and time field by field, as the clock gave it.
QJsonObject Json(const ClockReading& reading, bool toHundredths) {
  QJsonObject object{{"year", reading.year},     {"month", reading.month},
                     {"day", reading.day},       {"hour", reading.hour},
                     {"minute", reading.minute}, {"second", reading.second}};
  if (toHundredths) object["hundredths"] = reading.hundredths;
  return object;
}

QJsonObject Json(const CheckResult& result) {
  QJsonObject object{{"verdict", Q(VerdictKey(result.verdict))}};
  if (!result.shown.empty()) object["shown"] = Q(result.shown);
  if (!result.expected.empty()) object["expected"] = Q(result.expected);
  if (result.shownAt) object["shownAt"] = Json(*result.shownAt, result.toHundredths);
  if (result.expectedAt) object["expectedAt"] = Json(*result.expectedAt, result.toHundredths);
  if (!result.reason.empty()) {
    object["reason"] = Q(result.reason);
    // Null until the reason has a key of its own.
    object["reasonCode"] =
        result.reasonCode.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(result.reasonCode));
  }
  if (!result.parts.empty()) {
    QJsonObject parts;
    for (std::size_t i = 0; i < result.parts.size() && i < kRestoreParts.size(); ++i) {
      parts[Q(CheckKey(kRestoreParts[i]))] = Json(result.parts[i]);
    }
    object["clocks"] = parts;
  }
  return object;
}

QJsonObject Json(const ProfileReport& profile, const ReportRow& row) {
  QJsonObject checks;
  for (Check check : kChecks) checks[Q(CheckKey(check))] = Json(row[check]);
  QJsonObject object{{"id", Q(profile.RowId(row))},
                     {"kind", Q(TestKindKey(row.kind))},
                     {"test", Q(row.test)},
                     {"failed", row.Failed()},
                     {"checks", checks}};
  if (row.notRun) object["notRun"] = true;
  if (row.changeDosDate) object["changeDosDate"] = *row.changeDosDate;
  if (row.year2000Correction) object["year2000Correction"] = *row.year2000Correction;
  return object;
}

QJsonObject Json(const Tallies& tallies) {
  QJsonObject object;
  for (Check check : kChecks) {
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
  if (!verdict.fix.empty()) object["fix"] = Q(verdict.fix);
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
    failed += row.Failed();
    if (!settings.failuresOnly || row.Failed()) rows.append(Json(profile, row));
  }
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
    failed += static_cast<int>(std::ranges::count_if(profile.rows, &ReportRow::Failed));
  }
  QJsonArray checks;
  for (Check check : kChecks) checks.append(Q(CheckKey(check)));
  const QJsonObject program{{"name", "kronvel-report"}, {"version", Q(settings.programVersion)}};
  const QJsonObject run{{"machine", Q(settings.machine)},
                        {"profiles", Strings(settings.profiles)},
                        {"failuresOnly", settings.failuresOnly},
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
  if (!report.rtcScale.empty()) {
    document["rtcScale"] = Q(report.rtcScale);
    document["rtcScaleFrom"] = Q(report.rtcScaleFrom);
  }
  return QJsonDocument(document).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace kronvel::report
