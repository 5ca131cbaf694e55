#!/usr/bin/env bash
# A program that links two drivers is refused: by CMake when it is configured (engine::window
# counting as its own driver, and as one with it), and by the linker when the libraries are
# named by hand (pkg-config, a plain makefile).
#   driver_conflict_test.sh <source dir> <scratch dir> <libengine_sdl.a> <libengine_scripted.a>
set -uo pipefail
source_dir=$1 scratch=$2 sdl=$3 scripted=$4
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*"; exit 1; }

# configure <folder> <the game's targets>: configures tests/build/two_drivers.
configure() {
  cmake -S "$source_dir/tests/build/two_drivers" -B "$scratch/$1" -G Ninja \
    -DENGINE_SOURCE_DIR="$source_dir" -DGAME_DRIVERS="$2" >"$scratch/$1.log" 2>&1
}
for drivers in "engine::sdl;engine::scripted" "engine::window;engine::scripted"; do
  folder=${drivers//[:;]/_}
  if configure "$folder" "$drivers"; then
    fail "configuring a game with $drivers succeeded"
  fi
  grep -q 'ENGINE_DRIVER_LINK_EXACTLY_ONE' "$scratch/$folder.log" ||
    fail "configuring $drivers failed without naming the rule: $(cat "$scratch/$folder.log")"
done
configure window_and_sdl "engine::window;engine::sdl" ||
  fail "engine::window with its own driver was refused: $(cat "$scratch/window_and_sdl.log")"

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
