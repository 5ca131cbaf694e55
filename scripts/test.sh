#!/usr/bin/env bash
# Builds and runs every test: unit, window (under Xvfb), end-to-end, the builds games make of
# the engine, and the web tests (the demo built with emscripten in build/web/, run in headless
# Chromium).
#   scripts/test.sh            everything, plain build in build/
#   scripts/test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#                              (no web tests: the browser build has no sanitizers)
#   scripts/test.sh --tsan     ThreadSanitizer, in build-tsan/ (no web tests either)
#   scripts/test.sh --web      only the web tests (label web)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh

sanitize="" build=build web=ON labels=()
case "${1:-}" in
  "") ;;
  --asan) sanitize=address,undefined build=build-asan web=OFF ;;
  --tsan) sanitize=thread build=build-tsan web=OFF ;;
  --web) labels=(-L web) ;;
  *) echo "usage: $0 [--asan | --tsan | --web]" >&2; exit 2 ;;
esac
[[ "$web" == ON ]] && scripts/ensure-packages.sh web

# Build machines are often shared; as scripts/run-demo.sh, at most four jobs.
max_jobs=4
jobs=$(nproc)
(( jobs > max_jobs )) && jobs=$max_jobs
cmake -S . -B "$build" -G Ninja -DENGINE_SANITIZE="$sanitize" -DENGINE_BUILD_TESTS=ON \
  -DENGINE_WEB_TESTS="$web" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${labels[@]}"
