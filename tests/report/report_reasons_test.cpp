// SPDX-License-Identifier: MIT
// The reasons of the report's fails say only what the row's readings show:
// every date, century and year they name was read or written in that row,
// and each reason's key holds for the readings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "report/runs/report_machines.h"
#include "report/runs/report_run.h"
#include "report/verdicts/fail_reasons.h"

namespace kronvel::report {
namespace {

using ::testing::HasSubstr;

// The run over all report machines is made once, at the first call, and kept in a function-local
// static. The tests that walk the whole report share it by const reference, so neither may count
// on being the one that starts it.
const Report& WholeReport() {
  static const Report report = RunReport(AllReportMachines());
  return report;
}

// Printing in hex turns packed decimal bytes into their digits: 20, 00, 01 and 01 hex become
// "2000-01-01", the layout that Dates finds and that DateText's result is compared with. A byte
// holding a hex letter gives text that matches no date in a reason.
std::string BytesDate(const RtcDateBytes& b) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X-%02X-%02X", b.century, b.year, b.month, b.day);
  return text;
}

// Dates come back in text order with duplicates kept, and a text without one gives an empty
// vector. DateOf relies on the order when it takes the first.
std::vector<std::string> Dates(const std::string& text) {
  static const std::regex kDate{R"(\d{4}-\d{2}-\d{2})"};
  std::vector<std::string> dates;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kDate);
       it != std::sregex_iterator(); ++it) {
    dates.push_back(it->str());
  }
  return dates;
}

// Every date the row showed, expected, wrote or found at its power-on.
std::set<std::string> DatesOfTheRow(const ReportRow& row) {
  std::set<std::string> dates;
  for (const CheckResult& check : row.checks) {
    for (const std::string& d : Dates(check.shown)) dates.insert(d);
    for (const std::string& d : Dates(check.expected)) dates.insert(d);
  }
  const RowReadings& r = row.readings;
  if (r.written) dates.insert(DateText(*r.written));
  if (r.dosBefore) dates.insert(DateText(*r.dosBefore));
  // A row without a start-up record adds none of these. With one, all three readings count, since
  // a reason may name the date from before the self-test, after it, or as the BIOS read it.
  if (r.startUp) {
    for (const RtcDateBytes& b :
         {r.startUp->beforeSelfTest, r.startUp->afterSelfTest, r.startUp->biosRead}) {
      dates.insert(BytesDate(b));
    }
  }
  return dates;
}

// The date of a check's shown or expected text, after any "refused, ".
std::string DateOf(const std::string& text) {
  const std::vector<std::string> dates = Dates(text);
  return dates.empty() ? std::string{} : dates.front();
}

// The text must start with digits: std::stoi throws on the empty string that DateOf returns when
// it finds no date.
int YearOf(const std::string& date) {
  return std::stoi(date.substr(0, 4));
}

// What each key says happened, as a test on the row's readings.
void ExpectTheKeyHolds(const ReportRow& row, Check check, const MachineTraits& traits) {
  // The branches test the key against the readings, not against the wording alone. An ASSERT that
  // fails here leaves only this helper, and the calling test goes on to its next check.
  const CheckResult& result = row[check];
  const RowReadings& r = row.readings;
  const std::string& code = result.reasonCode;
  const std::string shown = DateOf(result.shown);
  const std::string expected = DateOf(result.expected);
  if (code == "self-test-set-century" || code == "self-test-raised-date") {
    ASSERT_TRUE(r.startUp);
    const RtcDateBytes& was = r.startUp->beforeSelfTest;
    const RtcDateBytes& is = r.startUp->afterSelfTest;
    EXPECT_NE(was, is);
    // The century alone, or a date byte too.
    const bool dateChanged = was.year != is.year || was.month != is.month || was.day != is.day;
    // The comparison binds both keys at once. 1999-12-31 becoming 2099-12-31 changes the century
    // alone and must be "self-test-set-century"; if year, month or day changed too, it must be
    // "self-test-raised-date".
    EXPECT_EQ(code == "self-test-raised-date", dateChanged);
    // The century the reason says it found and left are the bytes' own.
    if (was.century != is.century) {
      char change[32];
      std::snprintf(change, sizeof change, "the century %02X to %02X", was.century, is.century);
      EXPECT_THAT(result.reason, HasSubstr(change));
    }
  } else if (code == "century-not-carried" || code == "chip-loaded-century-20") {
    // A century that stayed behind shows exactly 100 years less, as 1900 where 2000 was expected.
    EXPECT_EQ(YearOf(shown), YearOf(expected) - 100);
    // The century it names is the one the clock shows.
    const std::string century = shown.substr(0, 2);
    if (code == "century-not-carried") {
      EXPECT_THAT(result.reason, HasSubstr("the century " + century + " "));
    }
    // Equal bytes on both sides of the self-test rule it out as the cause, which keeps these keys
    // apart from the self-test ones above.
    if (r.startUp) {
      EXPECT_EQ(r.startUp->beforeSelfTest, r.startUp->afterSelfTest);
    }
    // This holds in both directions: a chip-mode machine must get the chip key, and any other mode
    // must get "century-not-carried".
    EXPECT_EQ(code == "chip-loaded-century-20", traits.century == CenturyMode::kChip);
  } else if (code == "dos-refused-bios-date") {
    ASSERT_TRUE(r.startUp);
    EXPECT_EQ(r.startUp->dos, DosBootOutcome::kRefused);
  } else if (code == "dos-clock-not-running") {
    ASSERT_TRUE(r.startUp);
    EXPECT_EQ(r.startUp->dos, DosBootOutcome::kClockNotRunning);
  } else if (code == "dos-took-bios-date") {
    ASSERT_TRUE(r.startUp);
    EXPECT_EQ(BytesDate(r.startUp->biosRead), shown);
  } else if (code == "dos-date-not-in-rtc") {
    ASSERT_TRUE(r.startUp && r.written);
    EXPECT_TRUE(r.writtenThroughDos);
    // The date was written through DOS, yet the bytes found before the self-test already differ
    // from it, so the self-test can't have lost it.
    EXPECT_NE(BytesDate(r.startUp->beforeSelfTest), DateText(*r.written));
  } else if (code == "dos-missed-midnight") {
    ASSERT_TRUE(r.midnights && r.dosBefore);
    const auto before = r.dosBefore->Instant();
    ASSERT_TRUE(before);
    EXPECT_NE(shown, expected);
    // The reason must mention another program exactly when reportTaken is above zero, and must
    // stay silent about it otherwise.
    EXPECT_EQ(r.reportTaken > 0, result.reason.find("another program") != std::string::npos);
  } else if (code == "time-off") {
    EXPECT_EQ(shown, expected);
    const bool behind = result.shown < result.expected;  // same layout, so text order is time order
    EXPECT_EQ(result.reason.find(behind ? "behind" : "ahead of") != std::string::npos, true);
  } else if (code == "chip-leap-year") {
    EXPECT_EQ(shown.substr(5), "02-29");
    EXPECT_NE(expected.substr(5), "02-29");
  } else if (code == "century-byte-elsewhere") {
    EXPECT_NE(CenturyByteOf(traits.century), rtc::kCentury);
    EXPECT_EQ(check, Check::kRtc);
  } else if (code == "bios-returned-century") {
    EXPECT_EQ(check, Check::kBios);
    // The BIOS is compared with what the same row's RTC check showed, not with the expected date,
    // as the key claims the two disagree.
    const std::string rtcCentury = DateOf(row[Check::kRtc].shown).substr(0, 2);
    EXPECT_NE(shown.substr(0, 2), rtcCentury);
    // "returned the century 20 ..., the RTC holding the century 21": each its own.
    EXPECT_THAT(result.reason, HasSubstr("returned the century " + shown.substr(0, 2) + " "));
    EXPECT_THAT(result.reason, HasSubstr("the RTC holding the century " + rtcCentury));
  } else if (code == "correction-wrote-config-crc") {
    ASSERT_TRUE(r.configCrc);
    EXPECT_EQ(traits.century, CenturyMode::kRam37h);
    EXPECT_EQ(check, Check::kRtc);
    EXPECT_TRUE(row.year2000Correction.value_or(false));
    // The byte at 32h no longer equals the high byte of the CRC, which is the mismatch the reason
    // describes with both values.
    EXPECT_NE(r.configCrc->at32h, r.configCrc->crcHigh);
    EXPECT_EQ(r.configCrc->postError, 162);
    char bytes[64];
    std::snprintf(bytes, sizeof bytes,
                  "(%02X over its high byte %02X), the century at 37h holding %02X",
                  r.configCrc->at32h, r.configCrc->crcHigh, r.configCrc->century);
    EXPECT_THAT(result.reason, HasSubstr(bytes));
    EXPECT_THAT(result.reason, HasSubstr("reported error 162"));
  } else if (code == "wrong-date") {
    EXPECT_THAT(result.reason, HasSubstr("the true date is " + expected));
  } else {
    // These keys are accepted by name only. Any other key fails here, so a new one needs a branch
    // above or a place in this list.
    EXPECT_TRUE(code == "restore-left-clock-wrong" || code == "dos-refused-date" ||
                code == "dos-took-no-such-day" || code == "no-time-of-day")
        << "a key this test does not know: " << code;
  }
}

// "century 19", "the year 00 to 94": every two-digit field a reason names is
// one of the row's dates' fields.
void ExpectTheFieldsAreTheRows(const std::string& reason, const std::set<std::string>& dates) {
  // The word boundary keeps "year 1999" from matching as year 19. In "the year 00 to 94" this
  // pattern captures 00, and kChange below captures the 94.
  static const std::regex kField{R"((century|year|month|day) (\d{2})\b)"};
  static const std::regex kChange{R"((century|year|month|day) \d{2} to (\d{2})\b)"};
  auto known = [&](const std::string& field, const std::string& value) {
    // Fields are cut by position from YYYY-MM-DD: "1994-03-07" gives century 19, year 94, month 03
    // and day 07. Each is looked up alone, so two fields of one reason may come from different
    // dates of the row.
    return std::ranges::any_of(dates, [&](const std::string& d) {
      if (field == "century") return d.substr(0, 2) == value;
      if (field == "year") return d.substr(2, 2) == value;
      if (field == "month") return d.substr(5, 2) == value;
      return d.substr(8, 2) == value;
    });
  };
  for (const std::regex* pattern : {&kField, &kChange}) {
    for (auto it = std::sregex_iterator(reason.begin(), reason.end(), *pattern);
         it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(known((*it)[1].str(), (*it)[2].str()))
          << "the " << (*it)[1].str() << " " << (*it)[2].str() << " is in none of the row's dates";
    }
  }
}

TEST(ReportReasons, EveryFailSaysOnlyWhatItsRowRead) {
  int fails = 0;
  for (const ProfileReport& profile : WholeReport().profiles) {
    // The profile's name must be one FindReportMachine knows, as the result is dereferenced at
    // once.
    const MachineTraits traits = FindReportMachine(profile.profile.name)->traits;
    for (const ReportRow& row : profile.rows) {
      const std::set<std::string> dates = DatesOfTheRow(row);
      for (Check check : kChecks) {
        const CheckResult& result = row[check];
        if (result.verdict != Verdict::kFail) continue;
        ++fails;
        // The helpers' failures carry this trace, which tells the machine, row and reason they
        // belong to.
        SCOPED_TRACE(profile.profile.name + " " + std::string(TestKindKey(row.kind)) + " " +
                     row.test + ": " + result.reason);
        ASSERT_FALSE(result.reasonCode.empty());
        for (const std::string& date : Dates(result.reason)) {
          EXPECT_TRUE(dates.contains(date)) << date << " is none of the row's readings";
        }
        ExpectTheFieldsAreTheRows(result.reason, dates);
        // Restore fails have their dates and fields checked above, but not their key.
        if (check != Check::kRestore) ExpectTheKeyHolds(row, check, traits);
      }
    }
  }
  // Without a single fail the loops would check nothing and the test would still pass.
  EXPECT_GT(fails, 0);
}

// A clock seconds or minutes off on the right date: the reason says which way.
TEST(ReportReasons, AClockOffSaysBehindOrAheadOfTheTrueTime) {
  struct Case {
    int second;  // shown, the true time being 00:01:00
    int minute;
    const char* says;
  };
  // Against 00:01:00, 00:00:50 is 10 s behind and 00:01:10 is 10 s ahead. 00:06:00 is 300 s ahead
  // and is told as 5 min, while a difference of exactly 60 s is still told in seconds.
  for (const Case& c :
       {Case{50, 0, "10 s behind the true time"}, Case{10, 1, "10 s ahead of the true time"},
        Case{0, 6, "5 min ahead of the true time"}, Case{0, 0, "60 s behind the true time"}}) {
    const ClockReading truth{.year = 2000, .month = 1, .day = 1, .minute = 1};
    ClockReading shown = truth;
    shown.minute = c.minute;
    shown.second = c.second;
    // With no RTC value and null readings, the reason has to come from the shown and true times
    // alone.
    const FailReasonText reason = FailReason({.check = Check::kRtc,
                                              .kind = TestKind::kPowerOn,
                                              .shown = shown,
                                              .truth = truth,
                                              .rtc = std::nullopt,
                                              .century = CenturyMode::kRam,
                                              .readings = nullptr});
    EXPECT_THAT(reason.text, HasSubstr(c.says));
    EXPECT_EQ(reason.code, "time-off");
  }
}

// Every key a reason carries is in the report format's list of them.
TEST(ReportReasons, EveryKeyIsDocumented) {
  QFile doc(KRONVEL_SOURCE_DIR "/docs/report-format.md");
  ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
  const std::string text = doc.readAll().toStdString();
  // A set, so a key carried by many rows is looked up once. Only keys that this run produced are
  // looked up.
  std::set<std::string> codes;
  for (const ProfileReport& profile : WholeReport().profiles) {
    for (const ReportRow& row : profile.rows) {
      for (const CheckResult& result : row.checks) {
        if (!result.reason.empty()) {
          EXPECT_FALSE(result.reasonCode.empty()) << result.reason;
          codes.insert(result.reasonCode);
        }
      }
    }
  }
  for (const std::string& code : codes) {
    // The dash and both backticks are part of the search, so a key that is merely the start of a
    // longer one, or is mentioned in running text, doesn't count as listed.
    EXPECT_NE(text.find("- `" + code + "`"), std::string::npos) << code << " is not documented";
  }
}

}  // namespace
}  // namespace kronvel::report
