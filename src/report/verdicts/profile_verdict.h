// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"

namespace kronvel::report {

// One question a profile's rows answer: does the machine get through the change
// to 2000 with the power on, through leap days...
struct TopicVerdict {
  std::string key;    // "century-2000-power-on", "leap-days", "other-dates"
  std::string title;  // "the change to 2000 with the power on"
  bool survives = true;
  // The machine's own rows, without the program's Year 2000 Correction.
  int rows = 0;
  int failedRows = 0;
  // What goes wrong, in words ("RTC and BIOS show 1900-01-01"); empty when it survives.
  std::string failure;
  // What the program's correction does about it; empty where it had no say.
  std::string fix;
  // The rows whose test was not run on this machine (the host's), counted in
  // no other field; and why, where none of the question's rows ran.
  int notRunRows = 0;
  std::string notRun;
};

// The verdicts on one profile, worked out from its rows alone: a change of
// century per century year and power state the rows cross, then the leap days,
// then every other date.
std::vector<TopicVerdict> VerdictsOf(const ProfileReport& profile);

// "survives", "FAILS: RTC and BIOS show 1900-01-01; Year 2000 Correction ..."
// or "not run on the host: ..."
std::string VerdictText(const TopicVerdict& verdict);

}  // namespace kronvel::report
