#!/usr/bin/env bash
# Installs the Debian packages of the named lists (scripts/packages-<name>.txt) that are
# missing; each script asks for only what it needs.
#   scripts/ensure-packages.sh               build demo test docs sound: what scripts/test.sh
#                                            needs
#   scripts/ensure-packages.sh build demo    only those lists
# Lists: build (compilers, CMake), demo (SDL2, Xvfb, X11 for the tour), test (GoogleTest,
# clang, git, pkg-config), bench (Google Benchmark), fuzz (libFuzzer), web (the web build),
# windows (the cross build, Wine), docs (doxygen, and Python for the guide's checks), sound
# (the sound server of the sound tests), sound-files (making the sound files).
# Asks dpkg first; runs apt-get only when something is missing (with sudo when not root).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

lists=("$@")
(( ${#lists[@]} > 0 )) || lists=(build demo test docs sound)

missing=()
for name in "${lists[@]}"; do
  list="$here/packages-$name.txt"
  [[ -f "$list" ]] || { echo "$0: no package list $list" >&2; exit 2; }
  while read -r package _; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done <"$list"
done

(( ${#missing[@]} == 0 )) && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=()
(( EUID != 0 )) && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
