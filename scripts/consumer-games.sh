#!/usr/bin/env bash
# The games a consumer test builds, as a game's own source tree outside this one: a copy of
# examples/ with one more game beside them, tests/build/own_names, whose own code defines
# names that the engine's internals once had at global scope.
#   scripts/consumer-games.sh <folder>     made anew
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(( $# == 1 )) || { echo "usage: $0 <folder>" >&2; exit 2; }
rm -rf "$1"
cp -r "$root/examples" "$1"
cp -r "$root/tests/build/own_names" "$1/own_names"
echo 'add_subdirectory(own_names)' >>"$1/CMakeLists.txt"
