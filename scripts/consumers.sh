#!/usr/bin/env bash
# Builds and runs examples/ the ways a game outside this tree gets the engine, each in a
# fresh folder outside the tree, from a copy of examples/:
#   subdirectory  add_subdirectory of this source tree
#   fetch         FetchContent, cloning this repository's current commit from its local path
#                 (uncommitted changes are not in it)
#   package       a Release build of the engine alone, cmake --install into a fresh prefix,
#                 then, with this tree and that build hidden, find_package(engine CONFIG) and
#                 pkg-config (engine-sdl, engine-scripted) against the prefix alone
# Each form builds with -Wall -Wextra -Werror, runs the two-screen game's tests (scripted
# driver) and runs each game once on a private X server with game_check: its top row must
# show, then Esc must end it with exit status 1.
#   scripts/consumers.sh <game_check> [form...]     every form by default
# The suite runs each form as a CTest test labelled build (tests/examples); game_check is
# build/tools/game_check/game_check. Needs what scripts/test.sh installs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

(( $# >= 1 )) || { echo "usage: $0 <game_check> [subdirectory | fetch | package]..." >&2; exit 2; }
game_check=$(realpath "$1")
shift
forms=("$@")
(( ${#forms[@]} > 0 )) || forms=(subdirectory fetch package)

# Builds and tests use CMAKE_BUILD_PARALLEL_LEVEL as their job cap (the suite sets it to its
# own); unset, as many jobs as the machine has cores.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cxx=${CXX:-c++}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
hello_top="hello: press Esc to quit"
two_screens_top="two screens: Enter plays, Esc quits"

work=$(mktemp -d "${TMPDIR:-/tmp}/engine-consumers.XXXXXX")
# Kept when something failed, to look into.
trap 'status=$?; if (( status == 0 )); then rm -rf "$work"; else echo "consumers: kept $work" >&2; fi' EXIT
cp "$game_check" "$work/game_check"
cp -r "$root/examples" "$work/game"

# The README's game is the one built here: its C++ block after "The game every form below
# builds" is examples/hello/main.cpp from its first #include on.
readme_game=$(awk '/^The game every form below builds/ { found = 1 }
  found && /^```cpp/ { inside = 1; next } inside && /^```/ { exit } inside' "$root/README.md")
if [[ "$readme_game" != "$(sed -n '/^#include/,$p' "$root/examples/hello/main.cpp")" ]]; then
  echo "consumers: the README's game differs from examples/hello/main.cpp" >&2
  exit 1
fi

say() { echo "== consumers: $*" >&2; }

# build_game <form> <cmake options...>: configures, builds and tests examples in $work/<form>.
build_game() {
  local form=$1
  shift
  cmake -S "$work/game" -B "$work/$form" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" "$@" >"$work/$form.log"
  cmake --build "$work/$form" -j "$jobs" >>"$work/$form.log" || { cat "$work/$form.log" >&2; return 1; }
  ctest --test-dir "$work/$form" --output-on-failure -j "$jobs" | tail -n 3
  "$work/game_check" "$work/$form/hello/hello" "$hello_top"
  "$work/game_check" "$work/$form/two_screens/two_screens" "$two_screens_top"
}

# The two games built with pkg-config alone; the test runs every case in one process.
build_with_pkg_config() {
  local out="$work/pkg-config" flags=(-std=c++20 -Wall -Wextra -Werror -O2)
  mkdir -p "$out"
  # shellcheck disable=SC2046
  "$cxx" "${flags[@]}" "$work/game/hello/main.cpp" $(pkg-config --cflags --libs engine-sdl) \
    -o "$out/hello"
  "$cxx" "${flags[@]}" -I"$work/game/two_screens" "$work/game/two_screens/game.cpp" \
    "$work/game/two_screens/game_test.cpp" $(pkg-config --cflags --libs engine-scripted gtest_main) \
    -o "$out/two_screens_test"
  "$out/two_screens_test" >"$out/test.log" || { cat "$out/test.log" >&2; return 1; }
  echo "pkg-config: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$out/test.log")"
  "$work/game_check" "$out/hello" "$hello_top"
}

# The package form, run where this tree and the engine's build cannot be read.
package_consumer() {
  build_game package -DENGINE_FROM=package -DCMAKE_PREFIX_PATH="$work/prefix"
  PKG_CONFIG_PATH="$(dirname "$(find "$work/prefix" -name engine-sdl.pc)")" build_with_pkg_config
}

for form in "${forms[@]}"; do
  case "$form" in
    subdirectory)
      say "add_subdirectory($root)"
      build_game subdirectory -DENGINE_FROM=subdirectory -DENGINE_SOURCE_DIR="$root"
      ;;
    fetch)
      commit=$(git -C "$root" rev-parse HEAD)
      say "FetchContent from $root at $commit"
      [[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ]] \
        || say "uncommitted changes are not in the fetched commit"
      build_game fetch -DENGINE_FROM=fetch -DENGINE_GIT_REPOSITORY="$root" \
        -DENGINE_GIT_TAG="$commit"
      ;;
    package)
      say "cmake --install, then find_package and pkg-config with the source tree hidden"
      cmake -S "$root" -B "$work/engine-build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER="$cxx" -DENGINE_BUILD_TESTS=OFF -DENGINE_BUILD_DEMO=OFF \
        >"$work/engine-build.log"
      cmake --build "$work/engine-build" -j "$jobs" >>"$work/engine-build.log" \
        || { cat "$work/engine-build.log" >&2; exit 1; }
      cmake --install "$work/engine-build" --prefix "$work/prefix" >>"$work/engine-build.log"
      export work jobs cxx hello_top two_screens_top
      export -f build_game build_with_pkg_config package_consumer
      export generator_text="${generator[*]}"
      # An empty file system over the tree and the build, in a mount namespace of its own.
      hide="mount -t tmpfs none '$root' && mount -t tmpfs none '$work/engine-build' && test ! -e '$root/CMakeLists.txt'"
      run='set -euo pipefail; generator=($generator_text); package_consumer'
      if unshare --mount --propagation private true 2>/dev/null; then
        unshare --mount --propagation private bash -c "$hide && $run"
      else
        say "cannot hide the source tree here (no mount namespace): checking paths only"
        bash -c "$run"
      fi
      # Nothing the consumer made or read names the source tree.
      if grep -rIl -- "$root" "$work/package" "$work/prefix" "$work/pkg-config" >&2; then
        echo "consumers: the files above name the source tree $root" >&2
        exit 1
      fi
      ;;
    *)
      echo "$0: no form \"$form\" (subdirectory, fetch, package)" >&2
      exit 2
      ;;
  esac
done
say "passed: ${forms[*]}"
