#!/usr/bin/env bash
# A program that links two drivers is refused: by CMake when it is configured, and by the
# linker when the libraries are named by hand (pkg-config, a plain makefile).
#   driver_conflict_test.sh <source dir> <scratch dir> <libengine_sdl.a> <libengine_scripted.a>
set -uo pipefail
source_dir=$1 scratch=$2 sdl=$3 scripted=$4
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*"; exit 1; }

if cmake -S "$source_dir/tests/build/two_drivers" -B "$scratch/configure" -G Ninja \
    -DENGINE_SOURCE_DIR="$source_dir" >"$scratch/configure.log" 2>&1; then
  fail "configuring a game with two drivers succeeded"
fi
grep -q 'ENGINE_DRIVER_LINK_EXACTLY_ONE' "$scratch/configure.log" ||
  fail "configure failed without naming the rule: $(cat "$scratch/configure.log")"

echo 'int main() {}' >"$scratch/main.cpp"
if c++ "$scratch/main.cpp" -o "$scratch/game" \
    -Wl,--undefined=engine_driver_sdl_linked -Wl,--undefined=engine_driver_scripted_linked \
    "$sdl" "$scripted" -lSDL2 -pthread >"$scratch/link.log" 2>&1; then
  fail "linking two drivers by hand succeeded"
fi
for expected in engine_error_two_drivers_linked__link_exactly_one_of_engine_sdl_scripted_web_win32 \
    libengine_sdl.a libengine_scripted.a; do
  grep -q "$expected" "$scratch/link.log" || fail "the link error lacks $expected: $(cat "$scratch/link.log")"
done
echo "1 passed, 0 failed"
