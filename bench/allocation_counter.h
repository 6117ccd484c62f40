// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace kronvel::bench {

// Heap allocations made so far through the global operator new, by the whole
// benchmark binary.
uint64_t AllocationCount();

// Counts the allocations of a benchmark's loop and reports them per iteration
// as the counter "allocs": the clock layer should show 0.
class AllocationsPerIteration {
 public:
  AllocationsPerIteration() : start_(AllocationCount()) {}
  void Report(benchmark::State& state) const {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - start_),
                                                  benchmark::Counter::kAvgIterations);
  }

 private:
  uint64_t start_;
};

}  // namespace kronvel::bench
