#!/usr/bin/env bash
# Builds the benchmarks (Release, build-bench/), runs them all and prints the results table.
# Each figure stands beside its reference, measured in the same run, and their ratio: the
# machine is shared, so absolute times drift from run to run. The window figures run under
# a private Xvfb that the benchmark starts and ends itself.
#   scripts/bench.sh            everything (about 2 minutes)
#   scripts/bench.sh latency    only the named window figures (latency flood idle startup close)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh

build=build-bench
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_BUILD_BENCH=ON \
  -DENGINE_BUILD_TESTS=OFF -DENGINE_SANITIZE= >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
run() {
  echo "== $*" >&2
  "$@" | tee -a "$results" | grep -v '^RESULT|' >&2
}
if (( $# == 0 )); then
  run "$build/bench/bench_handler_list"
  run "$build/bench/bench_main_loop"
fi
run "$build/bench/bench_window" "$@"

echo
echo "| figure | engine | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
grep '^RESULT|' "$results" | awk -F'|' '{
  line = "|"; for (i = 2; i <= NF; ++i) line = line " " $i " |"; print line }'
