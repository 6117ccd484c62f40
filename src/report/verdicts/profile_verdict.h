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
  // What goes wrong, one line per cause, each naming what happened and what
  // was true ("DOS fell a day behind (shows 1999-06-16 on 1999-06-17): two
  // midnights passed with nobody asking for the date"); empty when it survives.
  std::vector<std::string> failures;
  // Where the machine survives only while a program (this one, with Read
  // Bios) reads the date through the BIOS: that condition and what happens
  // without it. Then `failures` is empty, and `survives` false.
  std::string condition;
  // `failures` joined by "; ", or the condition: for formats with one line.
  std::string failure;
  // What the program's correction keeps right; empty where it had no say.
  std::string fix;
  // What fails even with it, a line per cause ("with Year 2000 Correction ...").
  std::vector<std::string> fixFailures;
  // The rows whose test was not run on this machine (the host's), counted in
  // no other field; and why, where none of the question's rows ran.
  int notRunRows = 0;
  std::string notRun;
};

// The verdicts on one profile, worked out from its rows alone: a change of
// century per century year and power state the rows cross, then the leap days,
// then every other date.
std::vector<TopicVerdict> VerdictsOf(const ProfileReport& profile);

// The verdict's lines: "survives" or a "FAILS: ..." line per cause, or the
// condition it survives on; then what Year 2000 Correction does; or "not run
// on the host: ...".
std::vector<std::string> VerdictLines(const TopicVerdict& verdict);
// The lines joined by "; ".
std::string VerdictText(const TopicVerdict& verdict);
// What Year 2000 Correction does, its lines joined by "; "; empty where it had no say.
std::string FixText(const TopicVerdict& verdict);

}  // namespace kronvel::report
