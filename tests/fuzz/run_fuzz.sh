#!/usr/bin/env bash
# Runs each fuzz target of a fuzz build for a fixed time; fails on the first crash or sanitizer report.
# libFuzzer's leak check is off: it would scan the whole heap after every input that keeps a recorded log
# line, cutting the rate fiftyfold; leaks are the sanitizer suite's job.
# Inputs reach 128 KiB, so that hostile pictures (the seeds of make_picture_seeds.py) fit whole; libFuzzer's
# default memory limit (2 GB) stays.
# Usage: tests/fuzz/run_fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
for target in fuzz_promotion_replies fuzz_store_files; do
  seeds="$here/seeds"
  [[ $target == fuzz_store_files ]] && seeds="$here/store-seeds"
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  echo "fuzz: $target for ${seconds} s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/$target" -max_total_time="$seconds" -max_len=131072 -print_final_stats=1 -artifact_prefix="$build/" -detect_leaks=0 \
    "$corpus" "$seeds" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz: $target failed (the input is saved in $build)"
    exit 1
  fi
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$log"
done
