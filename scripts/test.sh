#!/usr/bin/env bash
# Builds and runs every test: unit, window (under Xvfb) and end-to-end.
#   scripts/test.sh            plain build in build/
#   scripts/test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#   scripts/test.sh --tsan     ThreadSanitizer, in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh

sanitize="" build=build
case "${1:-}" in
  "") ;;
  --asan) sanitize=address,undefined build=build-asan ;;
  --tsan) sanitize=thread build=build-tsan ;;
  *) echo "usage: $0 [--asan | --tsan]" >&2; exit 2 ;;
esac

# Build machines are often shared; as scripts/run-demo.sh, at most four jobs.
max_jobs=4
jobs=$(nproc)
(( jobs > max_jobs )) && jobs=$max_jobs
cmake -S . -B "$build" -G Ninja -DENGINE_SANITIZE="$sanitize" -DENGINE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
