#!/usr/bin/env bash
# The soak (not part of CI): random input on the demo under a private Xvfb, first built with
# ThreadSanitizer (build-soak-tsan/), then plain (build-soak/). The demo's resident memory
# is sampled every second and must not grow after the settling time (the first minute, or
# half the run when that is shorter); no sanitizer may report anything.
#   scripts/soak.sh            10 minutes each
#   scripts/soak.sh 90         90 seconds each
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build demo bench

seconds=${1:-600}
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
failed=0

soak() {  # <build dir> <sanitizer or empty> <label>
  local build=$1 sanitize=$2 label=$3
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_BUILD_BENCH=ON \
    -DENGINE_BUILD_TESTS=OFF -DENGINE_SANITIZE="$sanitize" >/dev/null
  cmake --build "$build" -j "$jobs" --target engine_demo bench_soak >/dev/null
  local log
  log=$(mktemp)
  echo "== $label: $seconds s"
  local status=0
  TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1" \
    "$build/bench/bench_soak" "$build/demo/demo" "$seconds" 2>"$log" || status=$?
  if grep -qE 'WARNING: ThreadSanitizer|ERROR: (Address|Leak)Sanitizer|runtime error:' "$log"; then
    echo "$label: sanitizer report:"
    cat "$log"
    status=1
  elif [[ -s "$log" ]]; then
    sed 's/^/  stderr: /' "$log"
  fi
  rm -f "$log"
  (( status == 0 )) || failed=1
}

soak build-soak-tsan thread "ThreadSanitizer"
soak build-soak "" "plain"
(( failed == 0 )) && echo "soak: all passed" || { echo "soak: FAILED"; exit 1; }
