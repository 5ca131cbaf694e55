#!/usr/bin/env bash
# Checks the guide (scripts/check-docs.py: links, paths, snippet markers, the options table)
# and that every C++ file is laid out as the tree's .clang-format says (Debian's
# clang-format 14: another version lays some lines out differently), then builds the whole
# tree (tests, demo, tools, benchmarks) with warnings as errors, in one folder per
# configuration (build-check/<compiler>-<type>/); stops at the first that fails.
#   scripts/build-check.sh                 g++ and clang++, Release (what CI builds)
#   scripts/build-check.sh --all           g++ and clang++, Debug, RelWithDebInfo and Release
#   scripts/build-check.sh clang++ Debug   one configuration
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh build demo test bench docs
scripts/check-docs.py

compilers=(g++ clang++) types=(Release)
case "${1:-}" in
  "") ;;
  --all) types=(Debug RelWithDebInfo Release) ;;
  *) (( $# == 2 )) || { echo "usage: $0 [--all | <compiler> <build type>]" >&2; exit 2; }
     compilers=("$1") types=("$2") ;;
esac
# The format: clang-format-14 -i <file> mends a file that fails.
unformatted=()
while IFS= read -r -d '' file; do
  clang-format-14 --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if (( ${#unformatted[@]} > 0 )); then
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "build-check: the files above differ from .clang-format (clang-format-14 -i mends them)" >&2
  exit 1
fi

# The driver kits: a driver's files include of platform/ only the window kit
# (platform/window/driver.h), the sound kit (platform/audio/audio_driver.h, device_watch.h,
# no_audio_driver.h) and their own driver's (platform/drivers/<driver>/). The scripted
# driver's controls for tests (scripted_control.cpp, game_test.cpp, game_replay.cpp) are not
# the driver: they reach the front end's inside and the test hooks.
outside=$(git ls-files -- 'platform/drivers/*.cpp' 'platform/drivers/*.h' |
  grep -v -e '/scripted_control\.cpp$' -e '/game_test\.cpp$' -e '/game_replay\.cpp$' |
  while read -r file; do
    grep -H '^#include "platform/' "$file" |
      grep -v -e '"platform/window/driver\.h"' -e '"platform/audio/audio_driver\.h"' \
        -e '"platform/audio/device_watch\.h"' -e '"platform/audio/no_audio_driver\.h"' -e "\"$(cut -d/ -f1-3 <<<"$file")/" || true
  done)
if [[ -n "$outside" ]]; then
  echo "$outside" >&2
  echo "build-check: a driver includes the front end beyond its kits (platform/window/driver.h, platform/audio/audio_driver.h)" >&2
  exit 1
fi
# The SDL driver's Xlib calls stay in its x11/ folder, which builds only with Xlib.
xlib=$(git ls-files -- 'platform/drivers/sdl/*.cpp' 'platform/drivers/sdl/*.h' |
  grep -v '^platform/drivers/sdl/x11/' | xargs grep -H -e '#include <X11/' -e '<SDL_syswm\.h>' || true)
if [[ -n "$xlib" ]]; then
  echo "$xlib" >&2
  echo "build-check: the SDL driver calls Xlib outside platform/drivers/sdl/x11/" >&2
  exit 1
fi

# One preset per compiler and build type (CMakePresets.json): <type>-gcc, <type>-clang.
declare -A family=([g++]=gcc [clang++]=clang)

for compiler in "${compilers[@]}"; do
  for type in "${types[@]}"; do
    build="build-check/$compiler-$type"
    echo "== $compiler $type ($build)" >&2
    [[ -n "${family[$compiler]:-}" ]] || { echo "$0: no preset for $compiler" >&2; exit 2; }
    preset="${type,,}-${family[$compiler]}"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >"$build/build.log" 2>&1 || {
      grep -E -B2 -A12 'error|warning' "$build/build.log" | head -n 80 >&2
      echo "build-check: $compiler $type failed; log in $build/build.log" >&2
      exit 1
    }
    # Targets without the engine's flags, and CMake itself, must be quiet too.
    if grep -q 'warning' "$build/build.log"; then
      grep -B2 -A12 'warning' "$build/build.log" | head -n 80 >&2
      echo "build-check: $compiler $type built with warnings; log in $build/build.log" >&2
      exit 1
    fi
  done
done
echo "build-check: every configuration built without a warning: ${compilers[*]} x ${types[*]}"
