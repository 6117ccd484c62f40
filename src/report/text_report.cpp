// The report as an aligned text table and its summary.
#include <cstdio>

#include "report/report_formats.h"
#include "report/text_table.h"

namespace kronvel::report {
namespace {

// The empty result after the switch is reached only by a value outside the three named verdicts.
std::string_view VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "pass";
    case Verdict::kFail:
      return "FAIL";
    case Verdict::kNotChecked:
      return "n/a";
  }
  return {};
}

// A check that does not apply to the row shows as "-".
std::string ClockCell(const CheckResult& result) {
  // Without a reading, a judged check gives its bare word. With one, even an unjudged check keeps
  // its word, as in "n/a 2000-01-01", so the reader sees what the clock showed.
  if (result.shown.empty()) {
    return result.verdict == Verdict::kNotChecked ? "-" : std::string(VerdictWord(result.verdict));
  }
  return std::string(VerdictWord(result.verdict)) + " " + result.shown;
}

// Restore prints its verdict alone; whatever `shown` holds is left out of the table.
std::string VerdictCell(const CheckResult& result) {
  return result.verdict == Verdict::kNotChecked ? "-" : std::string(VerdictWord(result.verdict));
}

// An empty option is one the row does not have, and its cell stays blank rather than reading
// "off".
std::string OnOff(const std::optional<bool>& option) {
  if (!option) return "";
  return *option ? "on" : "off";
}

std::string Reasons(const ReportRow& row) {
  std::string reasons;
  for (const CheckResult& result : row.checks) {
    // Only passes are skipped, so the reason of a check not made, such as that of a row not run,
    // still reaches the "why" column.
    if (result.verdict == Verdict::kPass || result.reason.empty()) continue;
    if (!reasons.empty()) reasons += "; ";
    reasons += result.reason;
  }
  return reasons;
}

// The checks that were not made count only where a clock was left unjudged:
// Restore belongs to the power-on rollovers alone.
std::string TallyCell(Check check, const Tally& tally) {
  char text[64];
  std::snprintf(text, sizeof text, "%d pass, %d fail", tally.pass, tally.fail);
  std::string cell = text;
  if (check != Check::kRestore && tally.notChecked > 0) {
    cell += ", " + std::to_string(tally.notChecked) + " n/a";
  }
  return cell;
}

std::vector<std::string> TallyRow(const std::string& name, const Tallies& tallies) {
  std::vector<std::string> row{name};
  // Cells follow the order of kChecks, as the summary's headings do, which keeps each tally under
  // its own title. The enum's value is the index into the tallies.
  for (Check check : kChecks) row.push_back(TallyCell(check, tallies[static_cast<size_t>(check)]));
  return row;
}

}  // namespace

std::string TextReport(const Report& report) {
  // The headings and the cells pushed for each row below must keep the same number and order;
  // AlignedTable does not match them up by name.
  std::vector<std::vector<std::string>> table{
      {"profile", "kind", "test", "DOS date", "Y2K", "DOS", "RTC", "BIOS", "Restore", "why"}};
  int rows = 0;
  int failed = 0;
  for (const ProfileReport& profile : report.profiles) {
    for (const ReportRow& row : profile.rows) {
      ++rows;
      failed += row.Failed();
      table.push_back({profile.profile.name, std::string(TestKindTitle(row.kind)), row.test,
                       OnOff(row.changeDosDate), OnOff(row.year2000Correction),
                       ClockCell(row[Check::kDos]), ClockCell(row[Check::kRtc]),
                       ClockCell(row[Check::kBios]), VerdictCell(row[Check::kRestore]),
                       Reasons(row)});
    }
  }

  std::vector<std::vector<std::string>> summary{{"summary"}};
  for (Check check : kChecks) summary.front().push_back(std::string(CheckTitle(check)));
  for (const ProfileReport& profile : report.profiles) {
    summary.push_back(TallyRow(profile.profile.name, CountVerdicts(profile)));
  }
  summary.push_back(TallyRow("all", CountVerdicts(report)));

  char heading[160];
  // `heading` serves the emulated profiles only. When the report names a machine, the branch below
  // builds its own opening as a string, which has no length limit for that name.
  std::snprintf(
      heading, sizeof heading,
      "Rollover tests on %zu machine profile%s, each powered on at %s on virtual time\n\n",
      report.profiles.size(), report.profiles.size() == 1 ? "" : "s", report.machineStart.c_str());
  char closing[96];
  std::snprintf(closing, sizeof closing, "\n%d of %d rows failed\n", failed, rows);
  // The computer itself: named, and its clocks on real time.
  if (!report.machine.empty()) {
    return "Rollover tests on this computer, " + report.machine + ", from " + report.machineStart +
           " on real time\n\n" + AlignedTable(table) + "\n" + AlignedTable(summary) + closing;
  }
  return heading + AlignedTable(table) + "\n" + AlignedTable(summary) + closing;
}

// Traits become one cell of "name=value" pairs parted by single spaces. It is the last column, so
// its varying length pads nothing.
std::string ProfileList(const std::vector<ReportMachine>& machines) {
  std::vector<std::vector<std::string>> table;
  for (const ReportMachine& machine : machines) {
    std::string traits;
    for (const auto& [name, value] : machine.summary.traits) {
      if (!traits.empty()) traits += ' ';
      traits += name + "=" + value;
    }
    table.push_back({machine.summary.name, machine.summary.description, traits});
  }
  return AlignedTable(table);
}

// Both options must be present, or the text is empty. With the first on and the second off it
// reads "Change DOS Date on, Year 2000 Correction off".
std::string OptionsText(const ReportRow& row) {
  if (!row.changeDosDate || !row.year2000Correction) return {};
  return std::string("Change DOS Date ") + (*row.changeDosDate ? "on" : "off") +
         ", Year 2000 Correction " + (*row.year2000Correction ? "on" : "off");
}

}  // namespace kronvel::report
