// SPDX-License-Identifier: MIT
// A row's reasons, each said once for the clocks it concerns.
#include <map>

#include "report/formats/report_formats.h"

namespace kronvel::report {
namespace {

constexpr std::string_view kShows = "shows ";

// The reason without the clock's own name in front: "shows 1900-01-01: ...".
// Nothing when the reason does not start with it.
std::optional<std::string> WithoutTitle(Check check, const std::string& reason) {
  const std::string title = std::string(CheckTitle(check)) + " ";
  if (!reason.starts_with(title)) return std::nullopt;
  return reason.substr(title.size());
}

struct Group {
  std::string titles;
  int clocks = 0;
};

}  // namespace

std::vector<std::string> ReasonLines(const ReportRow& row) {
  // Clocks with the same reason and the same true value share a line, in the
  // order of the checks.
  std::vector<std::pair<std::string, std::string>> order;  // the reason, the true value
  std::map<std::pair<std::string, std::string>, Group> groups;
  std::vector<std::string> lines;
  for (Check check : kChecks) {
    const CheckResult& result = row[check];
    if (result.verdict == Verdict::kPass || result.reason.empty()) continue;
    const std::optional<std::string> rest = WithoutTitle(check, result.reason);
    if (!rest) {
      lines.push_back(result.reason);  // a reason that names its own clocks
      continue;
    }
    const std::string expected = result.verdict == Verdict::kFail ? result.expected : "";
    const auto key = std::pair{*rest, expected};
    Group& group = groups[key];
    if (group.clocks == 0) order.push_back(key);
    group.titles += (group.clocks > 0 ? " and " : "") + std::string(CheckTitle(check));
    ++group.clocks;
  }
  std::vector<std::string> said;
  for (const auto& key : order) {
    const auto& [rest, expected] = key;
    const Group& group = groups.at(key);
    const std::size_t colon = rest.find(": ");
    if (!expected.empty() && rest.starts_with(kShows) && colon != std::string::npos) {
      // "RTC and BIOS show 1900-01-01, true 2000-01-01 00:00:10: why".
      const std::string verb = group.clocks == 1 ? "shows " : "show ";
      said.push_back(group.titles + " " + verb + rest.substr(kShows.size(), colon - kShows.size()) +
                     ", true " + expected + rest.substr(colon));
    } else if (!expected.empty()) {
      said.push_back(group.titles + " " + rest + " (true " + expected + ")");
    } else {
      said.push_back(group.titles + " " + rest);
    }
  }
  said.insert(said.end(), lines.begin(), lines.end());
  return said;
}

}  // namespace kronvel::report
