#!/usr/bin/env bash
# The soaks (not part of CI).
# Desktop: random input on the demo under a private Xvfb, first built with ThreadSanitizer
# (build-soak-tsan/), then plain (build-soak/). The demo's resident memory is sampled every
# second and must not grow after the settling time (the first minute, or half the run when
# that is shorter); no sanitizer may report anything.
#   scripts/soak.sh            10 minutes each
#   scripts/soak.sh 90         90 seconds each
# Web: Breakout's page (examples/breakout built with emscripten, build-soak-web/), the
# demo's page (build-web/) and the reference pages of bench/references/soak_page.html, each in a
# headless Firefox of its own, all at once (bench/drivers/web_soak.py): the page process's
# resident memory every 5 s, summed up by 5-minute window, and Firefox's own memory reports
# before, after, and after it minimised its memory. A figure, not a verdict; the samples and
# the reports stay in build-soak-web/soak-<time>/.
#   scripts/soak.sh web                      130 minutes, the pages without input
#   scripts/soak.sh web 20 breakout+input ref-full+input     20 minutes, those pages
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" == web ]]; then
  shift
  scripts/ensure-packages.sh build web
  NODE_PATH=/usr/share/nodejs cmake -S examples -B build-soak-web -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DENGINE_FROM=subdirectory -DENGINE_SOURCE_DIR="$PWD" \
    --toolchain "$(em-config EMSCRIPTEN_ROOT 2>/dev/null || echo /usr/share/emscripten)/cmake/Modules/Platform/Emscripten.cmake" \
    >/dev/null
  cmake --build build-soak-web -j 6 --target breakout >/dev/null
  cmake --preset web >/dev/null
  cmake --build --preset web --target engine_demo >/dev/null
  out="build-soak-web/soak-$(date +%Y%m%d-%H%M%S)"
  mkdir -p "$out"
  echo "== web soak: $out (load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores)"
  exec "$(scripts/python.sh build-web)" bench/drivers/web_soak.py build-soak-web/breakout \
    build-web/demo "$out" "$@"
fi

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
