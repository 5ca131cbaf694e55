#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and runs each for a
# bounded time; exits non-zero on the first finding.
#   scripts/fuzz.sh [seconds per target]     default 30, or $FUZZ_SECONDS
#   scripts/fuzz.sh 30 event_queue ...       only the named targets
# Each target starts from its committed corpus (fuzz/corpus/<target>/, read only) and a work
# corpus in build-fuzz/corpus/<target>/ that keeps growing across runs. A finding is saved
# under build-fuzz/findings/<target>/: fix the fault, then commit the input into
# fuzz/corpus/<target>/, where the regular test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build fuzz

seconds="${1:-${FUZZ_SECONDS:-30}}"
shift || true
targets=("$@")
(( ${#targets[@]} > 0 )) || targets=(text_print handler_list event_queue image_load sound_load replay_file)
build=build-fuzz
# Longest input tried: room for a few hundred steps, enough to overflow the event queue.
max_len=4096
# One input taking longer than this is a hang.
input_timeout=10

# The configuration is the preset fuzz (CMakePresets.json).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/%/_fuzz}"

summary=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  log="$build/$target.log"
  echo "== $target: ${seconds}s" >&2
  status=0
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout="$input_timeout" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$work" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  elapsed=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  if (( status != 0 )); then
    tail -n 40 "$log" >&2
    echo "fuzz: $target found a fault (exit $status); input under $findings/, log $log" >&2
    exit 1
  fi
  rate=$(( ${runs:-0} / ( ${elapsed:-1} > 0 ? ${elapsed:-1} : 1 ) ))
  summary+=("$(printf '%-13s %9s runs in %3ss  %7s exec/s  corpus %s' \
    "$target" "${runs:-?}" "${elapsed:-?}" "$rate" "$(ls "$work" | wc -l)")")
done
printf '%s\n' "${summary[@]}"
