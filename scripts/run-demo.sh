#!/usr/bin/env bash
# Builds the demo in build/ and runs it.
#   With a display (DISPLAY or WAYLAND_DISPLAY set): opens the demo's window there; move the
#   mouse to see its lines, close the window to end it. The script's status is the demo's.
#   Without one: a short tour on a private X server (Xvfb). The pointer moves along a short
#   path, the window is saved to build/demo.png, closed with the close message
#   (WM_DELETE_WINDOW), and the demo's exit status is printed. Then the demo's screen runs
#   full screen on a 1920 x 1080 desktop with a window manager (openbox), takes the same path
#   and the screen is saved to build/demo-fullscreen.png. The script's status is 0 when all
#   of that worked and the demo ended with its normal status 1 both times.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the demo and its tour need: no test frameworks, no second compiler.
scripts/ensure-packages.sh build demo

# Shared with scripts/test.sh (preset plain): a fresh build/ starts without the tests (preset
# demo), which need packages the demo does not; one already configured keeps what it has.
[[ -f build/CMakeCache.txt ]] || cmake --preset demo >/dev/null

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  cmake --build --preset demo --target engine_demo >/dev/null
  # Its exit status is 1 after a normal close, as after a failed start (which says why).
  exec build/demo/demo
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running the demo on a virtual one."
cmake --build --preset demo --target engine_demo engine_demo_tour engine_demo_fullscreen \
  >/dev/null
exec build/tools/demo_tour/demo_tour build/demo/demo "$PWD/build/demo.png" \
  build/tools/demo_tour/demo_fullscreen "$PWD/build/demo-fullscreen.png"
