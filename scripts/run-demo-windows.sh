#!/usr/bin/env bash
# Builds the demo for Windows (mingw-w64, in build-windows/) and runs it under Wine.
#   With a display (DISPLAY set): opens the demo's window there; the status is the demo's.
#   Without one: the headless tour on a private X server, the window saved to
#   build/demo-windows.png, then the close message; prints the demo's exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build demo windows
source scripts/windows-env.sh

windows_configure
cmake --build --preset windows --target engine_demo >/dev/null
# Wine's session (its desktop) takes the display it starts with: without one, the script's
# own X server.
[[ -n "${DISPLAY:-}" ]] || { headless=1; windows_start_display; }
windows_start_wine
if [[ -z "${headless:-}" ]]; then
  status=0
  "$windows_build/wine-run" "$windows_build/demo/demo.exe" || status=$?
  exit "$status"
fi

echo "No display (DISPLAY is unset): running the Windows demo under Wine on a virtual one."
# The tour is a Linux program: build/, as scripts/run-demo.sh makes it.
[[ -f build/CMakeCache.txt ]] || cmake --preset demo >/dev/null
cmake --build build -j 6 --target engine_demo_tour >/dev/null
ENGINE_DEMO_LAUNCHER="$PWD/$windows_build/wine-run" build/tools/demo_tour/demo_tour \
  "$windows_build/demo/demo.exe" "$PWD/build/demo-windows.png"
