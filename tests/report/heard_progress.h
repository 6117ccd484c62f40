// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"
#include "report/runs/run_progress.h"

namespace kronvel::report {

// What a run told its progress, in order: the plans, then each row's id.
struct HeardProgress final : RunProgress {
  void Starting(const RunPlan& plan) override { plans.push_back(plan); }
  void RowDone(const std::string& profile, const ReportRow& row) override {
    rows.push_back(profile + "/" + RowKey(row));
  }
  std::vector<RunPlan> plans;
  std::vector<std::string> rows;
};

}  // namespace kronvel::report
