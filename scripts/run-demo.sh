#!/usr/bin/env bash
# Builds the demo in build/ and runs it.
#   With a display (DISPLAY or WAYLAND_DISPLAY set): opens the demo's window there; move the
#   mouse to see its lines, close the window to end it.
#   Without one: a short tour on a private X server (Xvfb). The pointer moves along a short
#   path, the window is saved to build/demo.png, closed with the close message
#   (WM_DELETE_WINDOW), and the demo's exit status is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh

# Build machines are often shared; six jobs build the demo quickly enough.
max_jobs=6
jobs=$(nproc)
(( jobs > max_jobs )) && jobs=$max_jobs
# The demo's normal end: the window was closed.
quit_status=1

# Configured as scripts/test.sh does, so both share build/.
cmake -S . -B build -G Ninja -DENGINE_SANITIZE= >/dev/null

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  cmake --build build -j "$jobs" --target demo >/dev/null
  status=0
  build/demo/demo || status=$?
  echo "demo ended with exit status $status"
  (( status == quit_status )) && exit 0
  exit "$status"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running the demo on a virtual one."
cmake --build build -j "$jobs" --target demo demo_tour >/dev/null
exec build/tools/demo_tour/demo_tour build/demo/demo "$PWD/build/demo.png"
