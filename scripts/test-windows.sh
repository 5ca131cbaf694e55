#!/usr/bin/env bash
# The engine for Windows: cross-builds the demo, the examples' games and the tests with
# mingw-w64 in build-windows/, runs the unit tests under Wine (CTest runs each through the
# build's wine-run) and the window tests under Wine on an X server of its own, then the demo's end-to-end test against the Windows demo under Wine on a
# private X server (built natively in build/, label wine) and the examples' game_check.
#   scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build demo test sound windows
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
  -DENGINE_WINDOWS_PLAY_TONE="$PWD/$windows_build/tests/support/play_tone.exe" \
  -DENGINE_WINDOWS_PROBE="$PWD/$windows_build/harness/input_probe/input_probe.exe" \
  -DENGINE_WINDOWS_LAUNCHER="$PWD/$windows_build/wine-run" >/dev/null
cmake --build build -j 6 --target demo_e2e_wine_test wine_run_test engine_game_check \
  engine_sound_check input_table_wine_test wine_window_test wine_keyboard_test
# Labels wine, wine-wm (under openbox) and wine-sound (through a private PulseAudio), one at a
# time: every Wine program shares the one session of the prefix, whose pointer is on one X
# server at a time.
ctest --test-dir build --output-on-failure -j 1 -L '^wine'

# The examples (and tests/build/own_names beside them: scripts/consumer-games.sh) as a game's
# own build makes them: add_subdirectory of this tree.
games="$windows_build/games"
scripts/consumer-games.sh "$games"
cmake -S "$games" -B "$windows_build/examples" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DENGINE_FROM=subdirectory -DENGINE_SOURCE_DIR="$PWD" >/dev/null
cmake --build "$windows_build/examples" -j 6 >/dev/null
# ... and from the installed package, the engine installed by docs/windows.md's own commands
# in a copy of this tree; the README's game built by that page's commands, with the engine
# in its folder, from the package and with pkg-config (scripts/guide-snippets.sh).
source scripts/guide-snippets.sh
guide_root=$PWD guide_work="$PWD/$windows_build/guide" guide_jobs=6
rm -rf "$guide_work"
guide_take game-main game-cmake package-cmake windows-install windows-build \
  windows-package-build windows-pkg-config
guide_tree_copy "$guide_work/engine-source"
CMAKE_GENERATOR=Ninja guide_run "$guide_work/engine-source" windows-install all
prefix="$guide_work/home/.local/windows"
cmake -S "$games" -B "$windows_build/examples-package" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DENGINE_FROM=package >/dev/null
cmake --build "$windows_build/examples-package" -j 6 >/dev/null
mkdir -p "$windows_build/pkg-config"
# shellcheck disable=SC2046
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror tests/build/own_names/main.cpp \
  tests/build/own_names/own_names.cpp \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs engine-win32) -static \
  -o "$windows_build/pkg-config/own_names.exe"
guide_game "$guide_work/subdirectory" game-cmake
ln -s "$PWD" "$guide_work/subdirectory/engine"
CMAKE_GENERATOR=Ninja guide_run "$guide_work/subdirectory" windows-build
guide_game "$guide_work/package" package-cmake
CMAKE_GENERATOR=Ninja guide_run "$guide_work/package" windows-package-build
guide_game "$guide_work/pkg-config" package-cmake
guide_run "$guide_work/pkg-config" windows-pkg-config
# Each example's top row, as scripts/consumers.sh knows them.
declare -A top_row=(
  [hello]="hello: press Esc to quit"
  [two_screens]="two screens: Enter plays, Esc quits"
  [breakout]="BREAKOUT: Enter plays, Esc quits"
  [own_names]="own names: the game's and the engine's apart"
)
check() {
  ENGINE_GAME_LAUNCHER="$PWD/$windows_build/wine-run" build/harness/game_check/game_check "$1" "$2"
}
for form in examples examples-package; do
  for game in "${!top_row[@]}"; do
    check "$windows_build/$form/$game/$game.exe" "${top_row[$game]}"
  done
done
check "$windows_build/pkg-config/own_names.exe" "${top_row[own_names]}"
# A save that lasts a restart on Windows: keeper counts its runs in its save folder under
# %APPDATA%, emptied first; its second run, from the other build, finds the first's count.
find "$WINEPREFIX/drive_c/users" -mindepth 4 -maxdepth 4 -path '*/AppData/Roaming/Engine Examples' \
  -exec rm -rf {} +
check "$windows_build/examples/keeper/keeper.exe" "keeper: art 8 x 8, run 1"
check "$windows_build/examples-package/keeper/keeper.exe" "keeper: art 8 x 8, run 2"
# The packages for players (engine_package_game) of the demo and the examples: each zip
# unpacked elsewhere and its .exe run in a Wine prefix of its own, made new for it.
cmake --build "$windows_build/examples" -j 6 --target hello_package two_screens_package \
  breakout_package keeper_package >/dev/null
cmake --build "$windows_build" -j 6 --target engine_demo_package >/dev/null
scripts/check-packages.sh --game-check build/harness/game_check/game_check --wine wine \
  "$windows_build/examples/packages" "hello=${top_row[hello]}" \
  "two_screens=${top_row[two_screens]}" "breakout=${top_row[breakout]}" \
  "keeper=keeper: art 8 x 8, run 1"
scripts/check-packages.sh --game-check build/harness/game_check/game_check --wine wine \
  --end close "$windows_build/packages" "demo=main screen shown"
check "$guide_work/subdirectory/$(guide_program windows-build)" "${top_row[hello]}"
check "$guide_work/package/$(guide_program windows-package-build)" "${top_row[hello]}"
check "$guide_work/pkg-config/$(guide_program windows-pkg-config)" "${top_row[hello]}"
echo "Windows build: tests and games passed under Wine"
