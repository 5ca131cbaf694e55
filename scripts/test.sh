#!/usr/bin/env bash
# Builds and runs every test: unit, window (under Xvfb) and end-to-end.
#   scripts/test.sh            plain build in build/
#   scripts/test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --tsan     ThreadSanitizer, in build-tsan/
#   scripts/test.sh --web      only the web tests (label web): the demo built with emscripten
#                              in build/web/, run in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh

sanitize="" build=build web=OFF labels=()
case "${1:-}" in
  "") ;;
  --asan) sanitize=address,undefined build=build-asan ;;
  --tsan) sanitize=thread build=build-tsan ;;
  --web) web=ON labels=(-L web); scripts/ensure-packages.sh web ;;
  *) echo "usage: $0 [--asan | --tsan | --web]" >&2; exit 2 ;;
esac

# Build machines are often shared; as scripts/run-demo.sh, at most six jobs.
max_jobs=6
jobs=$(nproc)
(( jobs > max_jobs )) && jobs=$max_jobs
cmake -S . -B "$build" -G Ninja -DENGINE_SANITIZE="$sanitize" -DENGINE_WEB_TESTS="$web" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${labels[@]}"
