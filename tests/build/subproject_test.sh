#!/usr/bin/env bash
# The engine as a subproject of a game (tests/build/subproject), with the engine's tests on:
# it configures beside the game's own targets of plain names, leaves the game's build type
# alone, and with the SDL driver off needs no SDL2 and builds a scripted-only game.
#   subproject_test.sh <source dir> <scratch dir>
set -uo pipefail
source_dir=$1 scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*"; exit 1; }

configure() {  # <folder> <options...>
  local dir=$1
  shift
  cmake -S "$source_dir/tests/build/subproject" -B "$scratch/$dir" -G Ninja \
    -DENGINE_SOURCE_DIR="$source_dir" "$@" >"$scratch/$dir.log" 2>&1 ||
    fail "configuring $dir failed: $(tail -n 30 "$scratch/$dir.log")"
  grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$scratch/$dir/CMakeCache.txt" ||
    fail "$dir: the engine set the game's build type: $(grep '^CMAKE_BUILD_TYPE' "$scratch/$dir/CMakeCache.txt")"
}

configure with_sdl
configure scripted_only -DENGINE_DRIVER_SDL=OFF
grep -q 'no engine::window in this build' "$scratch/scripted_only.log" ||
  fail "configuring without the SDL driver did not say that there is no engine::window"
if grep -q '^SDL2_DIR' "$scratch/scripted_only/CMakeCache.txt"; then
  fail "the scripted-only build looked for SDL2"
fi
cmake --build "$scratch/scripted_only" --target game >"$scratch/build.log" 2>&1 ||
  fail "building the scripted-only game failed: $(tail -n 30 "$scratch/build.log")"
"$scratch/scripted_only/game" || fail "the scripted-only game ended with status $?"
echo "1 passed, 0 failed"
