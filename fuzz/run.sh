#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target for a bounded time from its seed corpus.
#   fuzz/run.sh BUILD_DIR [SECONDS_EACH]
# New inputs go to BUILD_DIR/corpus/, crashes to BUILD_DIR/crashes/; the seeds
# in fuzz/corpus/ are only read. Exits non-zero if any target fails.
set -euo pipefail
build_dir=$1
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
targets=(fuzz_help_file fuzz_help_macro fuzz_machine_config fuzz_emulated_pc fuzz_cmos_record
  fuzz_dos_program)

# Halt on the first report; leaks are faults too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

mkdir -p "$build_dir/crashes"
failed=0
passed=0
for target in "${targets[@]}"; do
  seeds=$here/corpus/${target#fuzz_}
  work=$build_dir/corpus/${target#fuzz_}
  log=$build_dir/$target.log
  mkdir -p "$work"
  if "$build_dir/$target" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$build_dir/crashes/$target-" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} inputs in ${seconds} s, no fault"
    passed=$((passed + 1))
  else
    echo "$target: FAULT, see $log and $build_dir/crashes/" >&2
    tail -40 "$log" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
