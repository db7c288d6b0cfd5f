#!/usr/bin/env bash
# A report, never a gate: every transfer once on the simulation's bus paced as USB full speed
# (bench/pace/PacedTransferBench.cpp), all at once, about 35 s. Prints the table and writes it
# to build/performance.csv; exits 0 whatever the figures, and says so when a transfer failed.
# The figures of docs/performance.md are the median of five: paced_transfer_bench --runs 5.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
csv="$root/build/performance.csv"
if ! { cmake --preset ci >/dev/null &&
  cmake --build --preset ci -j "$(nproc)" --target paced_transfer_bench >/dev/null; }; then
  echo "performance: the benchmark did not build; no figures"
  exit 0
fi
mkdir -p "$root/build"
if ! "$root/build/ci/bench/pace/paced_transfer_bench" --csv "$csv" </dev/null; then
  echo "performance: a transfer failed; no figures (the test stages say why)"
  exit 0
fi
echo "performance: the table is in $csv"
exit 0
