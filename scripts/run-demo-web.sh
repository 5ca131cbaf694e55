#!/usr/bin/env bash
# Builds the demo for the web (emscripten, in build-web/) and runs it in a browser.
#   With a display (DISPLAY or WAYLAND_DISPLAY set): serves the page on 127.0.0.1 and prints
#   its URL; open it in a browser, move the mouse over the canvas to see the lines, press the
#   page's Close button to end the demo (the page shows its exit status). Ctrl+C ends the
#   server. ENGINE_WEB_PORT picks the port (default 8000).
#   Without one: a short tour in headless Chromium. The pointer moves along a short path, the
#   canvas is saved to build/demo-web.png, the page's close button is pressed and the demo's
#   exit status is printed. The script's status is 0 when all of that worked and the demo
#   ended with its normal status 1.
# The page needs the cross-origin isolation headers that the server sends: opened as a file,
# it says so and starts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build web

# The web configuration (emscripten's toolchain, Release, build-web/) is in CMakePresets.json.
cmake --preset web >/dev/null
cmake --build --preset web --target engine_demo_page >/dev/null
python=$(scripts/python.sh build-web)
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Open the URL below in a browser; Ctrl+C stops the server."
  exec "$python" build-web/demo/engine-web-serve --port "${ENGINE_WEB_PORT:-8000}"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): running the demo in headless Chromium."
mkdir -p build
exec "$python" tools/web_tour/web_tour.py build-web/demo "$PWD/build/demo-web.png"
