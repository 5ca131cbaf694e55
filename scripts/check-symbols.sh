#!/usr/bin/env bash
# Every external symbol, strong or weak, that the installed driver archives define must be
# the game API's (include/engine/public_symbols.txt), the engine's own namespace (eng::), the
# standard library's (std::) or the compiler's runtime (names reserved to the implementation:
# a leading "__", or "_" and a capital). Anything else would take a name from the game that
# links the archive: a link error at best, a silent clash of two definitions at worst.
#
#   scripts/check-symbols.sh                 install and check build/, build/web/ and
#                                            build-windows/, those of them that exist
#   scripts/check-symbols.sh <build>...      install and check these builds
#   scripts/check-symbols.sh --prefix <dir>  check what is installed in <dir> already
#
# Exit status 1 names each symbol outside the allowed scopes, demangled, with its archive
# and object; 2 for a usage error or nothing to check. One reader for every format (ELF,
# COFF, wasm): llvm-nm.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh test >/dev/null

allowed=include/engine/public_symbols.txt
nm_tool=$(command -v llvm-nm-14 || command -v llvm-nm || true)
[[ -n "$nm_tool" ]] || { echo "$0: llvm-nm not found (package llvm-14)" >&2; exit 2; }

# Every name the list allows must still be declared by a public header, so that the list
# cannot keep a name that is no longer the game's. Patterns (C names, with '*') are the
# engine's own link names and are not looked for.
while read -r name _; do
  [[ -z "$name" || "$name" == \#* || "$name" == *\** ]] && continue
  grep -qw -- "$name" include/engine/*.h ||
    { echo "$0: $allowed names $name, which no header in include/engine/ declares" >&2; exit 1; }
done <"$allowed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefixes=()
if [[ "${1:-}" == --prefix ]]; then
  (( $# == 2 )) || { echo "usage: $0 [<build>... | --prefix <dir>]" >&2; exit 2; }
  prefixes=("$2")
else
  builds=("$@")
  (( ${#builds[@]} > 0 )) || for b in build build/web build-windows; do
    [[ -f "$b/cmake_install.cmake" ]] && builds+=("$b")
  done
  (( ${#builds[@]} > 0 )) || { echo "$0: no build to check (run scripts/test.sh first)" >&2; exit 2; }
  for b in "${builds[@]}"; do
    prefix="$work/prefix-${#prefixes[@]}"
    cmake --install "$b" --prefix "$prefix" >/dev/null
    prefixes+=("$prefix")
  done
fi

archives=()
for prefix in "${prefixes[@]}"; do
  for a in "$prefix"/lib/libengine_*.a; do [[ -f "$a" ]] && archives+=("$a"); done
done
(( ${#archives[@]} > 0 )) || { echo "$0: no engine archive in ${prefixes[*]}" >&2; exit 2; }

status=0
for archive in "${archives[@]}"; do
  # "archive[member]: name type value size", one line per external definition.
  "$nm_tool" -P -A --defined-only --extern-only "$archive" 2>/dev/null |
    awk -v allowed="$allowed" -v shown="$(basename "$archive")" -f scripts/symbol-scope.awk \
      >"$work/report" || status=1
  # The offenders come mangled; c++filt turns each line's last field into its C++ name.
  c++filt <"$work/report"
done
exit "$status"
