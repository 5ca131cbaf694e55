#!/usr/bin/env bash
# Builds and runs every test: unit, window (under Xvfb), end-to-end, the builds games make of
# the engine, and the web tests (the demo built with emscripten in build/web/, run in headless
# Chromium). The configurations are the presets of CMakePresets.json.
#   scripts/test.sh            everything, plain build in build/
#   scripts/test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan/
#                              (no web tests: the browser build has no sanitizers)
#   scripts/test.sh --asan-clang  the unit label under clang's ASan + UBSan, in
#                              build-asan-clang/ (they see faults g++'s miss, and miss others)
#   scripts/test.sh --tsan     ThreadSanitizer, in build-tsan/ (no web tests either)
#   scripts/test.sh --web      only the web tests (label web)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh

preset=plain tests=plain
case "${1:-}" in
  "") ;;
  --asan) preset=asan tests=asan ;;
  --asan-clang) preset=asan-clang tests=asan-clang ;;
  --tsan) preset=tsan tests=tsan ;;
  --web) tests=web ;;
  *) echo "usage: $0 [--asan | --asan-clang | --tsan | --web]" >&2; exit 2 ;;
esac
# The plain build holds the web tests.
[[ "$preset" == plain ]] && scripts/ensure-packages.sh web

# The configurations, their folders and the job cap are in CMakePresets.json.
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$tests"
