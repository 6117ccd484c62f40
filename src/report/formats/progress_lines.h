// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "report/runs/run_progress.h"

namespace kronvel::report {

// A long run's progress as lines for the standard error: the plan, then each
// row as it finishes with about how long is left. On a terminal the row's line
// is drawn over the one before, never wider than the terminal, and wiped at
// the end; elsewhere each row has a line of its own.
class ProgressLines final : public RunProgress {
 public:
  // `columns`: the terminal's width, or nothing when `out` is no terminal.
  ProgressLines(std::ostream& out, std::optional<std::size_t> columns);
  ProgressLines(const ProgressLines&) = delete;
  ProgressLines& operator=(const ProgressLines&) = delete;
  ~ProgressLines() override;

  void Starting(const RunPlan& plan) override;
  void RowDone(const std::string& profile, const ReportRow& row) override;
  // Wipes the terminal's line; done by the destructor too.
  void End();

 private:
  std::ostream& out_;
  std::optional<std::size_t> columns_;
  RunPlan plan_;
  int done_ = 0;
  bool drawn_ = false;  // a line stands on the terminal to be wiped
};

// "about 11 minutes", "less than a minute".
std::string AboutHowLong(std::chrono::seconds time);

}  // namespace kronvel::report
