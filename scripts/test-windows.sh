#!/usr/bin/env bash
# The engine for Windows: cross-builds the demo, the examples' games and the tests with
# mingw-w64 in build-windows/, runs the unit tests under Wine (CTest runs each through the
# build's wine-run) and the window tests under Wine on an X server of its own, then the demo's end-to-end test against the Windows demo under Wine on a
# private X server (built natively in build/, label wine) and the examples' game_check.
#   scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build demo test windows
source scripts/windows-env.sh

windows_configure
# Wine's session (its desktop) takes the display it starts with: the script's own X server.
windows_start_display
windows_start_wine
cmake --build --preset windows
ctest --preset windows -LE '^window$'
# The window tests share that X server and its one pointer: one at a time.
ctest --test-dir "$windows_build" --output-on-failure -L '^window$' -j 1

# The Linux side drives the Windows programs: the X harness, the e2e test, game_check, in
# build/ (scripts/test.sh's; a fresh one as scripts/run-demo.sh makes it).
[[ -f build/CMakeCache.txt ]] || cmake --preset demo >/dev/null
cmake -S . -B build -DENGINE_BUILD_TESTS=ON \
  -DENGINE_WINDOWS_DEMO="$PWD/$windows_build/demo/demo.exe" \
  -DENGINE_WINDOWS_LAUNCHER="$PWD/$windows_build/wine-run" >/dev/null
cmake --build build -j 6 --target demo_e2e_wine_test wine_run_test engine_game_check
# Labels wine and wine-wm (under openbox), one at a time: every Wine program shares the one
# session of the prefix, whose pointer is on one X server at a time.
ctest --test-dir build --output-on-failure -j 1 -L '^wine'

# The examples as a game's own build makes them: add_subdirectory of this tree.
cmake -S examples -B "$windows_build/examples" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DENGINE_FROM=subdirectory -DENGINE_SOURCE_DIR="$PWD" >/dev/null
cmake --build "$windows_build/examples" -j 6 >/dev/null
# ... and from the installed package: find_package, and pkg-config for the README's game.
prefix="$PWD/$windows_build/package-prefix"
rm -rf "$prefix"
cmake --install "$windows_build" --prefix "$prefix" >/dev/null
cmake -S examples -B "$windows_build/examples-package" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DENGINE_FROM=package >/dev/null
cmake --build "$windows_build/examples-package" -j 6 >/dev/null
mkdir -p "$windows_build/pkg-config"
# shellcheck disable=SC2046
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror examples/hello/main.cpp \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs engine-win32) -static \
  -o "$windows_build/pkg-config/hello.exe"
# Each example's top row, as scripts/consumers.sh knows them.
declare -A top_row=(
  [hello]="hello: press Esc to quit"
  [two_screens]="two screens: Enter plays, Esc quits"
  [breakout]="BREAKOUT: Enter plays, Esc quits"
)
check() {
  ENGINE_GAME_LAUNCHER="$PWD/$windows_build/wine-run" build/tools/game_check/game_check \
    "$windows_build/$1" "$2"
}
for form in examples examples-package; do
  for game in "${!top_row[@]}"; do
    check "$form/$game/$game.exe" "${top_row[$game]}"
  done
done
check pkg-config/hello.exe "${top_row[hello]}"
echo "Windows build: tests and games passed under Wine"
