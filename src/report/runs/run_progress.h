// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

#include "report/report_model.h"

namespace kronvel::report {

// The rows a run has ahead of it, said before the first one runs.
struct RunPlan {
  int rows = 0;    // the rows it runs
  int notRun = 0;  // the rows this machine does not run, reported as such
  // About how long the rows take on real time; zero on virtual time, where
  // they take well under a second.
  std::chrono::seconds realTime{0};
};

// What a run tells while it runs: its plan, then each row as it finishes.
class RunProgress {
 public:
  virtual ~RunProgress() = default;
  virtual void Starting(const RunPlan& plan) = 0;
  // A row that ran, with its profile's name; never a row not run.
  virtual void RowDone(const std::string& profile, const ReportRow& row) = 0;
};

}  // namespace kronvel::report
