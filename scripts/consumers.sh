#!/usr/bin/env bash
# Builds and runs examples/ the ways a game outside this tree gets the engine, each in a
# fresh folder outside the tree, from a copy of examples/ with tests/build/own_names beside
# them (scripts/consumer-games.sh):
#   subdirectory  add_subdirectory of this source tree
#   fetch         FetchContent, cloning this repository's current commit from its local path
#                 (uncommitted changes are not in it)
#   package       the engine alone, built and installed by docs/building.md's own commands
#                 in a copy of this tree into a fresh prefix ($HOME/.local, HOME a folder of
#                 the run's own), then, with this tree and that copy hidden,
#                 find_package(engine CONFIG) and pkg-config against the prefix alone
#   web-subdirectory, web-fetch, web-package
#                 the same three for the web, with Debian's emscripten: engine::window is
#                 engine::web there, and the package form's pkg-config build uses
#                 engine-window and engine-web
# Each desktop form builds with -Wall -Wextra -Werror, runs the two-screen game's tests
# (scripted driver) and runs each game once on a private X server with game_check: its top
# row must show, then Esc must end it with exit status 1. Each web form runs each game's page
# once in headless Chromium and once in headless Firefox with web_game_check: the top row
# must show, then the page's Close button (hello) or Esc (the others) must end it with the
# status 1, shown on the page.
# Each form also builds the guide's game as the README and docs/ show it, from their own
# snippets (scripts/guide-snippets.sh): its main.cpp, CMakeLists.txt and commands, the
# engine installed by the pages' own install commands in a copy of this tree; the package
# form also builds and runs the pages' game tests.
#   scripts/consumers.sh <game_check> <frame_text> [form...]     every form by default
# The suite runs each form as a CTest test labelled build (tests/examples); game_check is
# build/harness/game_check/game_check, frame_text build/harness/web/frame_text. Needs
# what scripts/test.sh installs; PYTHON is the harness's interpreter (scripts/python.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage="usage: $0 <game_check> <frame_text> [[web-]subdirectory | [web-]fetch | [web-]package]..."
(( $# >= 2 )) || { echo "$usage" >&2; exit 2; }
game_check=$(realpath "$1")
# "none" where the web forms are not run (a build without the web tests).
frame_text=none
[[ "$2" == none ]] || frame_text=$(realpath "$2")
shift 2
forms=("$@")
(( ${#forms[@]} > 0 )) || forms=(subdirectory fetch package web-subdirectory web-fetch web-package)

# Builds and tests use CMAKE_BUILD_PARALLEL_LEVEL as their job cap (the suite sets it to its
# own); unset, as many jobs as the machine has cores.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cxx=${CXX:-c++}
python=${PYTHON:-/usr/bin/python3}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# The guide's commands name no generator: they get the same one.
(( ${#generator[@]} == 0 )) || export CMAKE_GENERATOR=Ninja
toolchain="$(em-config EMSCRIPTEN_ROOT 2>/dev/null || echo /usr/share/emscripten)/cmake/Modules/Platform/Emscripten.cmake"
# Emscripten's optimiser finds Debian's acorn here (engine_web_page does the same for CMake).
node_modules=/usr/share/nodejs

# Each example's top row, which its first screen prints: the proof that the game's own code
# ran. Every folder of examples/ with a CMakeLists.txt is a game and needs its row here;
# own_names shows its row only when its names and the engine's were kept apart.
declare -A top_row=(
  [hello]="hello: press Esc to quit"
  [two_screens]="two screens: Enter plays, Esc quits"
  [breakout]="BREAKOUT: Enter plays, Esc quits"
  [own_names]="own names: the game's and the engine's apart"
  # keeper counts its runs in its save folder: each check gives it a save folder of its own.
  [keeper]="keeper: art 8 x 8, run 1"
)
# How a web check ends each game: the page's Close button, or Esc; the two ways between them.
declare -A web_end=([hello]=close)
games=()
for dir in "$root"/examples/*/; do
  [[ -f "$dir/CMakeLists.txt" ]] || continue
  game=$(basename "$dir")
  [[ -n "${top_row[$game]:-}" ]] || { echo "consumers: no top row for examples/$game" >&2; exit 1; }
  games+=("$game")
done
games+=(own_names)

work=$(mktemp -d "${TMPDIR:-/tmp}/engine-consumers.XXXXXX")
# Kept when something failed, to look into.
trap 'status=$?; if (( status == 0 )); then rm -rf "$work"; else echo "consumers: kept $work" >&2; fi' EXIT
cp "$game_check" "$work/game_check"
[[ "$frame_text" == none ]] || cp "$frame_text" "$work/frame_text"
# The harness finds the server beside its own folder, as in the tree.
mkdir -p "$work/harness" "$work/platform/drivers/web/page"
cp -r "$root/harness/web" "$work/harness/"
cp "$root/platform/drivers/web/page/engine-web-serve" "$work/platform/drivers/web/page/"
"$root/scripts/consumer-games.sh" "$work/game"
# An image for the guide's web build to put into its program.
mkdir -p "$work/art" && cp "$root/docs/breakout.png" "$work/art/bricks.png"

# The guide's game and commands, taken from the pages while the tree can be read.
source "$root/scripts/guide-snippets.sh"
guide_root=$root guide_work=$work guide_jobs=$jobs
guide_commit=$(git -C "$root" rev-parse HEAD)
guide_take game-main game-cmake game-build fetch-cmake install package-cmake package-build \
  pkg-config-build test-cmake test-cpp test-build test-fixed-step-cpp frames-shown files-cpp \
  web-build images-web-cmake web-install web-package-build web-pkg-config
# The README's game is the one built here: the pages' game-main is examples/hello/main.cpp
# from its first #include on.
if ! diff -u "$work/snippets/game-main" <(sed -n '/^#include/,$p' "$root/examples/hello/main.cpp") >&2
then
  echo "consumers: the README's game (snippet game-main) differs from examples/hello/main.cpp" >&2
  exit 1
fi

say() { echo "== consumers: $*" >&2; }

# check_games <folder>: each game of a desktop build once under game_check, with a save
# folder of its own.
check_games() {
  for game in "${games[@]}"; do
    XDG_DATA_HOME=$(mktemp -d "$work/saves.XXXXXX") \
      "$work/game_check" "$1/$game/$game" "${top_row[$game]}"
  done
}

# check_packages <folder>: each example's packages for players (engine_package_game), every
# artefact unpacked elsewhere and run from there; a Linux bundle also in a minimal Debian,
# kept in ENGINE_FRESH_DEBIAN when set (made there once), else made in this run's folder.
check_packages() {
  local targets=() rows=() game
  for game in "${games[@]}"; do
    [[ "$game" == own_names ]] && continue
    targets+=("${game}_package")
    rows+=("$game=${top_row[$game]}")
  done
  cmake --build "$1" -j "$jobs" --target "${targets[@]}" >>"$1.log" || { cat "$1.log" >&2; return 1; }
  local options=(--game-check "$work/game_check")
  [[ "$frame_text" == none ]] || options+=(--frame-text "$work/frame_text")
  [[ "$1" == */web-* ]] || options+=(--fresh-debian "${ENGINE_FRESH_DEBIAN:-$work/fresh-debian}")
  PYTHON="$python" "$root/scripts/check-packages.sh" "${options[@]}" "$1/packages" "${rows[@]}"
}

# web_check <page folder> <top row> <esc | close>: the page once in each headless browser,
# the browsers side by side (each check waits on its page most of the time): Chromium with
# the isolation headers (the program with threads), Firefox as a static host serves it (the
# one without); fails when any check failed.
web_check() {
  local pids=() failed=0
  local -A serving=([chromium]="" [firefox]=--static)
  for browser in chromium firefox; do
    # shellcheck disable=SC2086
    "$python" "$work/harness/web/web_game_check.py" --frame-text "$work/frame_text" \
      --browser "$browser" ${serving[$browser]} "$@" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  return "$failed"
}

# check_pages <folder>: each game's page of a web build, in each browser.
check_pages() {
  for game in "${games[@]}"; do
    web_check "$1/$game" "${top_row[$game]}" "${web_end[$game]:-esc}"
  done
}

# engine_made <form>: the engine's part of the form's default build, by what it links (a
# dry run of Ninja): only the archives of the drivers the games and their tests link, and
# nothing of the engine's own (its programs, tools, tests, other drivers). Where the engine
# is a subproject: add_subdirectory puts it in engine/, FetchContent in _deps/engine-build/.
engine_made() {
  local form=$1 engine made expected
  case "$form" in
    *subdirectory) engine=engine ;;
    *fetch) engine=_deps/engine-build ;;
    *) return 0 ;;
  esac
  expected="libengine_scripted.a libengine_sdl.a"
  [[ "$form" == web-* ]] && expected="libengine_web.a"
  made=$(cmake --build "$work/$form" -- -n |
    sed -n 's/^\[[0-9]*\/[0-9]*\] Linking CXX [a-z ]* //p' | grep "^$engine/" |
    xargs -r -n 1 basename | sort | xargs)
  if [[ "$made" != "$expected" ]]; then
    echo "consumers: $form: the game's default build makes of the engine \"$made\", not" \
      "only \"$expected\"" >&2
    return 1
  fi
  echo "$form: of the engine, the default build makes only $made"
}

# guide_check_game <folder> <commands snippet>: the guide's game, built by the page's
# commands in the folder, once under game_check.
guide_check_game() {
  guide_run "$1" "$2"
  "$work/game_check" "$1/$(guide_program "$2")" "${top_row[hello]}"
}

# guide_check_page <folder> <commands snippet>: the guide's game built for the web by the
# page's commands, its page (in the folder the last line serves) once in each browser.
guide_check_page() {
  guide_run "$1" "$2"
  web_check "$1/$(dirname "$(guide_program "$2")")" "${top_row[hello]}" "${web_end[hello]:-esc}"
}

# guide_check_tests <game>: the testing page's build of a game of examples/ with its test
# snippet as game_test.cpp, built and run by the page's commands.
guide_check_tests() {
  local folder="$work/guide-tests-$1"
  mkdir -p "$folder"
  cp "$work/game/$1/game.h" "$work/game/$1/game.cpp" "$work/game/$1/main.cpp" "$folder/"
  cp "$work/snippets/test-cmake" "$folder/CMakeLists.txt"
  cp "$work/snippets/$2" "$folder/game_test.cpp"
  # A game whose files go into the program (Breakout's sounds) brings its own CMake step:
  # the page's CMakeLists.txt gets that one call more.
  if [[ -f "$work/game/$1/embed_sounds.cmake" ]]; then
    cp -r "$work/game/$1/embed_sounds.cmake" "$work/game/$1/sound_files.h" \
      "$work/game/$1/sounds" "$folder/"
    printf 'include(embed_sounds.cmake)\nbreakout_embed_sounds(mygame_screens)\n' \
      >>"$folder/CMakeLists.txt"
  fi
  guide_run "$folder" test-build all
  grep -q "100% tests passed" "$folder.log" || { cat "$folder.log" >&2; return 1; }
  echo "guide-tests-$1: $(grep -o '100% tests passed.*' "$folder.log")"
}

# The guide's games of the package form, where the tree cannot be read: the package's
# CMakeLists.txt, pkg-config, the testing page's two test files, and the drawing loop of
# the game page compiled against the installed headers (advance and draw are the game's).
guide_package_games() {
  guide_game "$work/guide-package" package-cmake
  guide_check_game "$work/guide-package" package-build
  guide_game "$work/guide-pkg-config" package-cmake
  guide_check_game "$work/guide-pkg-config" pkg-config-build
  guide_check_tests two_screens test-cpp
  guide_check_tests breakout test-fixed-step-cpp
  { printf '#include <engine/engine.h>\nvoid advance(uint32_t frames);\nvoid draw(uint32_t* frame);\n'
    cat "$work/snippets/frames-shown"; } >"$work/frames-shown.cpp"
  "$cxx" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$work/home/.local/include" \
    "$work/frames-shown.cpp"
  echo "frames-shown: compiles against the installed headers"
  { printf '#include <engine/files.h>\n#include <engine/image.h>\nvoid keep(int score) {\n'
    cat "$work/snippets/files-cpp"; printf '}\n'; } >"$work/files.cpp"
  "$cxx" -std=c++20 -Wall -Wextra -Werror -Wno-unused-variable -fsyntax-only \
    -I"$work/home/.local/include" "$work/files.cpp"
  echo "files-cpp: compiles against the installed headers"
}

# The guide's web games of the package form: its CMakeLists.txt, and em++ with pkg-config.
guide_web_package_games() {
  guide_game "$work/guide-web-package" package-cmake
  guide_check_page "$work/guide-web-package" web-package-build
  guide_game "$work/guide-web-pkg-config" package-cmake
  guide_check_page "$work/guide-web-pkg-config" web-pkg-config
}

# build_game <form> <cmake options...>: configures, builds and tests examples in $work/<form>;
# a web- form checks the pages instead (its tests stay on the desktop).
build_game() {
  local form=$1
  shift
  local options=(-DCMAKE_CXX_COMPILER="$cxx")
  [[ "$form" == web-* ]] && options=(--toolchain "$toolchain")
  cmake -S "$work/game" -B "$work/$form" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    "${options[@]}" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" "$@" >"$work/$form.log"
  [[ ${#generator[@]} -eq 0 ]] || engine_made "$form"
  cmake --build "$work/$form" -j "$jobs" >>"$work/$form.log" || { cat "$work/$form.log" >&2; return 1; }
  if [[ "$form" == web-* ]]; then
    check_pages "$work/$form"
  else
    ctest --test-dir "$work/$form" --output-on-failure -j "$jobs" | tail -n 3
    check_games "$work/$form"
  fi
}

# The two-screen game's test and own_names built with pkg-config alone; the test runs every
# case in one process.
build_with_pkg_config() {
  local out="$work/pkg-config" flags=(-std=c++20 -Wall -Wextra -Werror -O2)
  mkdir -p "$out"
  # shellcheck disable=SC2046
  "$cxx" "${flags[@]}" -I"$work/game/two_screens" "$work/game/two_screens/game.cpp" \
    "$work/game/two_screens/game_test.cpp" $(pkg-config --cflags --libs engine-scripted gtest_main) \
    -o "$out/two_screens_test"
  "$out/two_screens_test" >"$out/test.log" || { cat "$out/test.log" >&2; return 1; }
  echo "pkg-config: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$out/test.log")"
  # The libraries as named, not whole: the linker takes the engine's objects the game needs.
  local own="$work/game/own_names"
  mkdir -p "$out/own_names"
  # shellcheck disable=SC2046
  "$cxx" "${flags[@]}" "$own/main.cpp" "$own/own_names.cpp" $(pkg-config --cflags --libs engine-sdl) \
    -o "$out/own_names/own_names"
  # shellcheck disable=SC2046
  "$cxx" "${flags[@]}" "$own/scripted_main.cpp" "$own/own_names.cpp" \
    $(pkg-config --cflags --libs engine-scripted) -o "$out/own_names_scripted"
  "$out/own_names_scripted"
  "$work/game_check" "$out/own_names/own_names" "${top_row[own_names]}"
}

# own_names built with em++ and engine-web.pc alone, its page from the package (the README's
# web game is built so by the guide's own commands).
build_web_with_pkg_config() {
  local out="$work/web-pkg-config/own_names" page
  page=$(pkg-config --variable=pagedir engine-web)
  mkdir -p "$out"
  # shellcheck disable=SC2046
  NODE_PATH="$node_modules" em++ -std=c++20 -Wall -Wextra -Werror -O2 \
    "$work/game/own_names/main.cpp" "$work/game/own_names/own_names.cpp" \
    $(pkg-config --cflags --libs engine-web) -o "$out/own_names.js"
  # The same game without threads, for a page served without the isolation headers.
  # shellcheck disable=SC2046
  NODE_PATH="$node_modules" em++ -std=c++20 -Wall -Wextra -Werror -O2 \
    "$work/game/own_names/main.cpp" "$work/game/own_names/own_names.cpp" \
    $(pkg-config --cflags engine-web) $(pkg-config --variable=libs_single engine-web) \
    -o "$out/own_names.single.js"
  sed "s/@ENGINE_PAGE_PROGRAM@/own_names/g" "$page/index.html.in" >"$out/index.html"
  cp "$page/engine_page.js" "$page/engine-web-serve" "$out/"
  web_check "$out" "${top_row[own_names]}" esc
}

# The package forms, run where this tree and the engine's build cannot be read. The engine
# is installed where the pages install it, $HOME/.local ($HOME/.local/web), HOME being the
# guide's own folder.
package_consumer() {
  build_game package -DENGINE_FROM=package -DCMAKE_PREFIX_PATH="$work/home/.local"
  PKG_CONFIG_PATH="$(dirname "$(find "$work/home/.local" -name engine-scripted.pc)")" \
    build_with_pkg_config
  CXX="$cxx" CXXFLAGS="-Wall -Wextra -Werror" guide_package_games
}
web_package_consumer() {
  # Emscripten's toolchain finds packages below its find root only.
  build_game web-package -DENGINE_FROM=package -DCMAKE_FIND_ROOT_PATH="$work/home/.local/web"
  PKG_CONFIG_PATH="$(dirname "$(find "$work/home/.local/web" -name engine-web.pc)")" \
    build_web_with_pkg_config
  CXXFLAGS="-Wall -Wextra -Werror" guide_web_package_games
}

# install_with_the_guide <snippet>: the engine installed by the page's commands, run in a copy
# of this tree ($work/engine-source, its build inside it).
install_with_the_guide() {
  [[ -d "$work/engine-source" ]] || guide_tree_copy "$work/engine-source"
  CXX="$cxx" guide_run "$work/engine-source" "$1" all
}

# hidden <build folder> <function> <prefix> <consumer folders...>: runs the function with this
# tree and the engine's build hidden, then checks that nothing it made names the tree.
hidden() {
  local build=$1 run_function=$2
  shift 2
  export work jobs cxx python toolchain node_modules games_text="${games[*]}"
  export guide_work guide_jobs top_row_text
  top_row_text=$(declare -p top_row web_end)
  export -f build_game engine_made build_with_pkg_config build_web_with_pkg_config \
    package_consumer web_package_consumer check_games check_pages web_check guide_run \
    guide_program guide_game guide_check_game guide_check_page guide_check_tests \
    guide_package_games guide_web_package_games
  export generator_text="${generator[*]}"
  # An empty file system over the tree and the build, in a mount namespace of its own.
  local hide="mount -t tmpfs none '$root' && mount -t tmpfs none '$build' && test ! -e '$root/CMakeLists.txt'"
  # From inside $work: a working folder in the hidden tree (ctest runs tests in the build) is
  # gone, and emscripten's tools fail without one.
  local run="set -euo pipefail; cd '$work'; generator=(\$generator_text); games=(\$games_text);
    eval \"\$top_row_text\"; $run_function"
  if unshare --mount --propagation private true 2>/dev/null; then
    unshare --mount --propagation private bash -c "$hide && $run"
  else
    say "cannot hide the source tree here (no mount namespace): checking paths only"
    bash -c "$run"
  fi
  # Nothing the consumer made or read names the source tree or the engine's build.
  if grep -rIl -e "$root" -e "$build" -- "$@" >&2; then
    echo "consumers: the files above name the source tree $root or the build $build" >&2
    exit 1
  fi
}

for form in "${forms[@]}"; do
  case "$form" in
    subdirectory | web-subdirectory)
      say "$form: add_subdirectory($root), then each game's packages for players"
      build_game "$form" -DENGINE_FROM=subdirectory -DENGINE_SOURCE_DIR="$root"
      say "$form: the guide's game, the engine in its folder"
      guide_game "$work/guide-$form" game-cmake
      ln -s "$root" "$work/guide-$form/engine"
      if [[ "$form" == subdirectory ]]; then
        CXX="$cxx" CXXFLAGS="-Wall -Wextra -Werror" guide_check_game "$work/guide-$form" game-build
      else
        # With an image in the program's own file system, as the drawing page shows.
        cat "$work/snippets/images-web-cmake" >>"$work/guide-$form/CMakeLists.txt"
        cp -r "$work/art" "$work/guide-$form/"
        CXXFLAGS="-Wall -Wextra -Werror" guide_check_page "$work/guide-$form" web-build
        [[ -f "$work/guide-$form/build-web/mygame.data" ]] \
          || { echo "consumers: the web build put no mygame.data beside mygame.js" >&2; exit 1; }
      fi
      check_packages "$work/$form"
      ;;
    fetch | web-fetch)
      commit=$(git -C "$root" rev-parse HEAD)
      say "$form: FetchContent from $root at $commit"
      [[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ]] \
        || say "uncommitted changes are not in the fetched commit"
      build_game "$form" -DENGINE_FROM=fetch -DENGINE_GIT_REPOSITORY="$root" \
        -DENGINE_GIT_TAG="$commit"
      if [[ "$form" == fetch ]]; then
        say "fetch: the guide's game"
        guide_game "$work/guide-fetch" fetch-cmake
        CXX="$cxx" CXXFLAGS="-Wall -Wextra -Werror" guide_check_game "$work/guide-fetch" game-build
      fi
      ;;
    package)
      say "package: cmake --install, then find_package and pkg-config with the source tree hidden"
      install_with_the_guide install
      hidden "$work/engine-source" package_consumer "$work/package" "$work/home" \
        "$work/pkg-config" "$work/guide-package" "$work/guide-pkg-config" \
        "$work/guide-tests-two_screens" "$work/guide-tests-breakout"
      ;;
    web-package)
      say "web-package: the web engine installed, then find_package and pkg-config, tree hidden"
      install_with_the_guide web-install
      hidden "$work/engine-source" web_package_consumer "$work/web-package" "$work/home" \
        "$work/web-pkg-config" "$work/guide-web-package" "$work/guide-web-pkg-config"
      ;;
    *)
      echo "$0: no form \"$form\"; $usage" >&2
      exit 2
      ;;
  esac
done
say "passed: ${forms[*]}"
