// SPDX-License-Identifier: MIT
// The whole program on the emulated PC, driven by seeded random sequences of
// user actions and ticks on virtual time. A failure names its seed; run
//   KRONVEL_MODEL_SEED=<seed> tests/model/model_tests
// to replay that one sequence with its steps printed.
// KRONVEL_MODEL_SEQUENCES sets how many sequences the shards run together.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "program_run.h"

namespace kronvel::model {
namespace {

constexpr int kShards = 8;
constexpr int64_t kDefaultSequences = 2400;
constexpr uint64_t kFirstSeed = 1;

std::optional<uint64_t> ReplaySeed() {
  const char* seed = std::getenv("KRONVEL_MODEL_SEED");
  if (!seed || !*seed) return std::nullopt;
  return std::strtoull(seed, nullptr, 10);
}

int64_t Sequences() {
  const char* count = std::getenv("KRONVEL_MODEL_SEQUENCES");
  return count && *count ? std::strtoll(count, nullptr, 10) : kDefaultSequences;
}

std::string Replay(uint64_t seed, const ProgramRun& run, bool withSteps) {
  std::string text = "sequence " + std::to_string(seed) + ": " + run.Failure() +
                     "\nreplay with KRONVEL_MODEL_SEED=" + std::to_string(seed);
  if (withSteps) {
    for (const std::string& step : run.Log()) text += "\n  " + step;
  }
  return text;
}

class ProgramModel : public ::testing::TestWithParam<int> {};

TEST_P(ProgramModel, EverySequenceKeepsTheStateTableAndPutsTheClocksBack) {
  if (const auto seed = ReplaySeed()) {
    if (GetParam() != 0) GTEST_SKIP() << "replaying sequence " << *seed << " in shard 0";
    ProgramRun run(*seed);
    const bool passed = run.Run();
    for (const std::string& step : run.Log()) std::cout << "  " << step << '\n';
    EXPECT_TRUE(passed) << Replay(*seed, run, false);
    return;
  }
  RunTotals totals;
  int failures = 0;
  for (int64_t i = GetParam(); i < Sequences(); i += kShards) {
    const uint64_t seed = kFirstSeed + static_cast<uint64_t>(i);
    ProgramRun run(seed);
    const bool passed = run.Run();
    totals += run.Totals();
    if (!passed) {
      // The first failure with its steps; a few more by seed alone.
      ADD_FAILURE() << Replay(seed, run, failures == 0);
      if (++failures == 5) break;
    }
  }
  std::cout << "shard " << GetParam() << ": " << totals.Summary() << '\n';
}

INSTANTIATE_TEST_SUITE_P(Shards, ProgramModel, ::testing::Range(0, kShards));

}  // namespace
}  // namespace kronvel::model
