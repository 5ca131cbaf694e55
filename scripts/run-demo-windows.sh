#!/usr/bin/env bash
# Builds the demo for Windows (mingw-w64, in build-windows/) and runs it under Wine.
#   With a display (DISPLAY set): opens the demo's window there; the status is the demo's.
#   Without one: the headless tour on a private X server, the window saved to
#   build/demo-windows.png, then the close message; prints the demo's exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build demo windows
source scripts/windows-env.sh

windows_configure -DENGINE_BUILD_TESTS=OFF
cmake --build "$windows_build" -j "$windows_jobs" --target engine_demo >/dev/null
windows_start_wine
if [[ -n "${DISPLAY:-}" ]]; then
  status=0
  "$windows_build/wine-run" "$windows_build/demo/demo.exe" || status=$?
  exit "$status"
fi

echo "No display (DISPLAY is unset): running the Windows demo under Wine on a virtual one."
tests=()
[[ -f build/CMakeCache.txt ]] || tests=(-DENGINE_BUILD_TESTS=OFF)
cmake -S . -B build -G Ninja -DENGINE_SANITIZE= "${tests[@]}" >/dev/null
cmake --build build -j "$windows_jobs" --target engine_demo_tour >/dev/null
ENGINE_DEMO_LAUNCHER="$PWD/$windows_build/wine-run" build/tools/demo_tour/demo_tour \
  "$windows_build/demo/demo.exe" "$PWD/build/demo-windows.png"
